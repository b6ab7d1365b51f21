// The roads of the whole program that lead to files, to the stored days, to
// the maps, to the earth view's layers and to the weather pages, each driven
// through the widgets the user drives: the task band, buttons, menus and the
// dialogs the commands open.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QProgressBar>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <map>
#include <set>

#include "report/report_preview.h"
#include "tests/support/kept_outputs.h"
#include "tests/support/unreadable_answers.h"
#include "web/http.h"
#include "whole_program_fixture.h"

namespace qvtest {
namespace {

// Stored days of the program, by date: their displayed rating.
std::map<TDateTime, int> StoredChances(TdmQuorvane& dm) {
    std::map<TDateTime, int> days;
    qv::Table& results = dm.tblResults;
    for (results.First(); !results.Eof(); results.Next()) {
        days[results.FieldByName("Date").AsDateTime()] =
            static_cast<int>(results.FieldByName("Chance").AsInteger());
    }
    return days;
}

// ------------------------------------------------------------ the results' files

TEST_F(WholeProgram, SaveAsTextWritesTheStoredDaysAsTheyWereKept) {
    StartAgain(false);
    ASSERT_GT(AddTyped("Lake of the Isles", "Minnesota", "44.955", "93.305"), 0);
    Pick("cbLocation", "Lake of the Isles");
    Calculate(EncodeDate(2024, 6, 8), EncodeDate(2024, 6, 11));
    Pick("cbFishing", "Fishing");
    Pick("cbHours", "All Day");
    Tick("chkWeather", false);
    const TempFolder files;
    const std::string file = files / "peaks.txt";
    dialogs_.scriptFile(file);
    ClickTask("Save as Text...");
    ASSERT_EQ(dialogs_.fileRequests().size(), 1u);
    EXPECT_EQ(dialogs_.fileRequests()[0].title, "Quorvane 6 Report");
    ExpectKeptOutput(fs::path(QUORVANE_FIXTURES_DIR) / "results/program/saved_as_text.txt",
                     qv::test::readFile(file), TAppInfo().GetTitle(""));
    SavePicture(W().grab().toImage(), "whole_program_saved_as_text");
}

// The export reads the days through a walk of its own: the rows shown,
// repainted while it runs (here at every step of its progress bar, as a
// window dragged over them would have them), neither skip nor repeat a day
// of the file.
TEST_F(WholeProgram, SaveAsTextWritesEveryDayOnceWhileTheRowsRepaint) {
    StartAgain(false);
    ASSERT_GT(AddTyped("Lake Calhoun", "Minnesota", "44.94", "93.31"), 0);
    Pick("cbLocation", "Lake Calhoun");
    Calculate(EncodeDate(2024, 5, 1), EncodeDate(2024, 6, 30));
    ASSERT_TRUE(R().scrResult->isVisible());
    R().scrResult->setValue(30);  // the rows show days of the middle
    int repaints = 0;
    QObject::connect(&Named<QProgressBar>("Progress"), &QProgressBar::valueChanged, [&] {
        for (int row = 0; row < 3; ++row) {
            Named<QWidget>(QString::asprintf("pbResult%.2d", row)).repaint();
        }
        ++repaints;
    });
    const TempFolder files;
    const std::string file = files / "peaks.txt";
    dialogs_.scriptFile(file);
    ClickTask("Save as Text...");
    EXPECT_GT(repaints, 30);
    std::string expected;
    for (const std::string& line : W().Results().ReportLines()) {
        expected += line + "\r\n";
    }
    const std::string written = qv::test::readFile(file);
    EXPECT_EQ(written, expected);
    std::set<std::string> days;
    for (std::size_t at = written.find("Lake Calhoun "); at != std::string::npos;
         at = written.find("Lake Calhoun ", at + 1)) {
        days.insert(written.substr(at, written.find('\r', at) - at));
    }
    EXPECT_EQ(days.size(), 61u) << "each day of May and June, once";
    EXPECT_EQ(R().scrResult->value(), 30) << "the rows stay where they were";
    SavePicture(W().grab().toImage(), "whole_program_saved_as_text_while_repainting");
}

TEST_F(WholeProgram, PrintShowsThePreviewAndWritesTheReportAsPdf) {
    StartAgain(false);
    ASSERT_GT(AddTyped("Lake Minnetonka", "Minnesota", "44.93", "93.58"), 0);
    Pick("cbLocation", "Lake Minnetonka");
    Calculate(EncodeDate(2024, 6, 1), EncodeDate(2024, 6, 9));  // eight days a page: two
    Pick("cbFishing", "Fishing");
    const TempFolder files;
    const std::string pdf = files / "peaks.pdf";
    QString shownPage;
    // The preview's "PDF..." asks for the file in the file dialog.
    const auto fileChosen = WhenOpen<QFileDialog>([&pdf](QFileDialog& Dialog) {
        Dialog.selectFile(QString::fromStdString(pdf));
        auto* buttons = Dialog.findChild<QDialogButtonBox*>();
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                button->click();
            }
        }
    });
    const auto previewed =
        WhenOpen<qv::report::TReportPreview>([&](qv::report::TReportPreview& Preview) {
            Preview.resize(900, 860);
            shownPage = Preview.findChild<QLabel*>("lblPage")->text();
            SavePicture(Preview.grab().toImage(), "whole_program_print_preview");
            Preview.findChild<QPushButton*>("btnPdf")->click();
            Preview.findChild<QPushButton*>("btnClose")->click();
        });
    ClickTask("Print...");
    ASSERT_TRUE(*previewed) << "no preview";
    EXPECT_EQ(shownPage.toStdString(), "Page 1 of 2");
    ASSERT_TRUE(*fileChosen) << "no file dialog for the PDF";
    ASSERT_TRUE(fs::exists(pdf));
    fs::create_directories(QUORVANE_ARTIFACTS_DIR);
    fs::copy_file(pdf, fs::path(QUORVANE_ARTIFACTS_DIR) / "whole_program_print.pdf",
                  fs::copy_options::overwrite_existing);

    // The PDF as text, its pages parted by form feeds.
    QProcess pdftotext;
    pdftotext.start(QUORVANE_PDFTOTEXT, {"-layout", QString::fromStdString(pdf), "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000)) << "pdftotext (Debian poppler-utils) did not run";
    const QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split('\f');
    ASSERT_EQ(pages.size(), 3) << "two pages and the end";
    QStringList header;
    for (const QString& line : pages[0].split('\n').mid(0, 4)) {
        header << line.simplified();
    }
    ASSERT_EQ(header.size(), 4);
    EXPECT_EQ(header[0].toStdString(), "Velmora " + TAppInfo().GetTitle("") + " Fishing Report");
    // The print date is the program's day (its clock says Monday, 06/10/2024).
    EXPECT_EQ(header[1].toStdString(), "Mon, 06/10/2024 9 Days Shown Page 1 of 2");
    EXPECT_EQ(header[3].toStdString(), "Date Location Sun/Moon Peak Height");
    EXPECT_TRUE(pages[0].simplified().contains("Sat, 06/01/2024 Lake Minnetonka"));
    EXPECT_TRUE(pages[1].simplified().contains("Sun, 06/09/2024 Lake Minnetonka"));
}

// The midnight sun and the polar night at Utqiagvik as a user meets them:
// the rows of the midnight sun are daylight from midnight to midnight and
// its big-game major rates as daylight; "Save as Text..." and the report say
// where the sun stays, which "--:--" could not.
TEST_F(WholeProgram, TheMidnightSunIsDaylightInTheRowsTheTextAndTheReport) {
    StartAgain(false);
    const int id = AddTyped("Utqiagvik", "Alaska", "71.29", "156.79");
    ASSERT_GT(id, 0);
    Pick("cbLocation", "Utqiagvik");
    Pick("cbFishing", "Hunting: Big Game");
    Pick("cbHours", "All Day");
    Tick("chkWeather", false);
    // The hour ticks of the top row, yellow in daylight and white at night,
    // but the one under 06/18's major period, which takes the bar's red.
    const auto tickColours = [this] {
        const QImage row = RowPicture(0);
        const double scale = row.width() / 520.0;
        std::set<QRgb> colours;
        for (int h = 0; h < 24; ++h) {
            if (h == 18) {
                continue;
            }
            const int x = static_cast<int>(std::nearbyint((h / 24.0 * 500 + 10) * scale));
            colours.insert(row.pixel(x, static_cast<int>(std::nearbyint(122 * scale))) |
                           0xFF000000);
        }
        return colours;
    };

    Calculate(EncodeDate(2026, 6, 18), EncodeDate(2026, 6, 24));
    QApplication::processEvents();
    SavePicture(W().grab().toImage(), "whole_program_midnight_sun");
    EXPECT_EQ(tickColours(), std::set<QRgb>{qRgb(255, 255, 0)}) << "06/18 as at night";
    // 06/18, an evening crescent: the major at 06:19 pm rates "Average", not "Bad".
    EXPECT_TRUE(Result(id, EncodeDate(2026, 6, 18)).FieldByName("SunUp").AsBoolean());
    EXPECT_EQ(Result(id, EncodeDate(2026, 6, 18)).FieldByName("Chance").AsInteger(), 1);

    Calculate(EncodeDate(2026, 12, 18), EncodeDate(2026, 12, 24));
    QApplication::processEvents();
    SavePicture(W().grab().toImage(), "whole_program_polar_night");
    EXPECT_EQ(tickColours(), std::set<QRgb>{qRgb(255, 255, 255)}) << "12/18 with daylight";
    EXPECT_FALSE(Result(id, EncodeDate(2026, 12, 18)).FieldByName("SunUp").AsBoolean());

    // The text: one sun line a day, none with the times that are not there.
    const TempFolder files;
    const std::string text = files / "peaks.txt";
    dialogs_.scriptFile(text);
    ClickTask("Save as Text...");
    const QString saved = QString::fromStdString(qv::test::readFile(text));
    EXPECT_EQ(saved.count("\r\n    Sun up: all day\r\n"), 7);
    EXPECT_EQ(saved.count("\r\n    Sun down: all day\r\n"), 7);
    EXPECT_FALSE(saved.contains("Sunrise: --:-- Sunset: --:--"));

    // The report, written as PDF from its preview.
    const std::string pdf = files / "peaks.pdf";
    const auto fileChosen = WhenOpen<QFileDialog>([&pdf](QFileDialog& Dialog) {
        Dialog.selectFile(QString::fromStdString(pdf));
        auto* buttons = Dialog.findChild<QDialogButtonBox*>();
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                button->click();
            }
        }
    });
    const auto previewed =
        WhenOpen<qv::report::TReportPreview>([](qv::report::TReportPreview& Preview) {
            Preview.findChild<QPushButton*>("btnPdf")->click();
            Preview.findChild<QPushButton*>("btnClose")->click();
        });
    ClickTask("Print...");
    ASSERT_TRUE(*previewed) << "no preview";
    ASSERT_TRUE(*fileChosen) << "no file dialog for the PDF";
    fs::create_directories(QUORVANE_ARTIFACTS_DIR);
    fs::copy_file(pdf, fs::path(QUORVANE_ARTIFACTS_DIR) / "whole_program_polar_print.pdf",
                  fs::copy_options::overwrite_existing);
    QProcess pdftotext;
    pdftotext.start(QUORVANE_PDFTOTEXT, {"-layout", QString::fromStdString(pdf), "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000)) << "pdftotext (Debian poppler-utils) did not run";
    const QString report = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Beside "Sunrise" and beside "Sunset" of each day.
    EXPECT_EQ(report.count(QRegularExpression("Sunrise +up all day")), 7);
    EXPECT_EQ(report.count(QRegularExpression("Sunset +up all day")), 7);
    EXPECT_EQ(report.count(QRegularExpression("Sunrise +down all day")), 7);
    EXPECT_EQ(report.count(QRegularExpression("Sunset +down all day")), 7);
}

// "Print" in the preview opens the print dialog, whose "Print to File" offers
// the report's whole title as the file's name: the dots of the version are
// not an extension.
TEST_F(WholeProgram, PrintOffersTheReportsWholeTitleAsTheFileToPrintTo) {
    StartAgain(false);
    ASSERT_GT(AddTyped("Lake Minnetonka", "Minnesota", "44.93", "93.58"), 0);
    Pick("cbLocation", "Lake Minnetonka");
    Calculate(EncodeDate(2024, 6, 1), EncodeDate(2024, 6, 1));
    QString offered;
    const auto asked = WhenOpen<QPrintDialog>([&offered](QPrintDialog& Dialog) {
        auto* file = Dialog.findChild<QLineEdit*>("filename");
        offered = file != nullptr ? file->text() : "<no file name>";
        SavePicture(Dialog.grab().toImage(), "whole_program_print_dialog");
        Dialog.reject();
    });
    const auto previewed =
        WhenOpen<qv::report::TReportPreview>([](qv::report::TReportPreview& Preview) {
            Preview.findChild<QPushButton*>("btnPrint")->click();
            Preview.findChild<QPushButton*>("btnClose")->click();
        });
    ClickTask("Print...");
    ASSERT_TRUE(*previewed) << "no preview";
    ASSERT_TRUE(*asked) << "no print dialog";
    const std::string title = TAppInfo().GetTitle("") + " Report";
    ASSERT_NE(title.find('.'), std::string::npos) << "the version has dots";
    EXPECT_EQ(offered.toStdString(),
              QDir::home().filePath(QString::fromStdString(title) + ".pdf").toStdString());
}

// ------------------------------------------------------------ thinning out

TEST_F(WholeProgram, TheOrganizeItemsThinOutTheStoredDays) {
    StartAgain(false);
    ASSERT_GT(AddTyped("Lake Harriet", "Minnesota", "44.92", "93.31"), 0);
    Pick("cbLocation", "Lake Harriet");
    Pick("cbFishing", "Fishing");
    Pick("cbHours", "All Day");
    Calculate(EncodeDate(2024, 6, 1), EncodeDate(2024, 6, 30));
    auto& total = Named<QLabel>("labResultTotal");
    ASSERT_EQ(total.text().toStdString(), "30");

    // Today is 06/10/2024: the nine days before it go.
    ClickTask("Cut outdated");
    std::map<TDateTime, int> days = StoredChances(dm());
    ASSERT_EQ(days.size(), 21u);
    EXPECT_EQ(days.begin()->first, EncodeDate(2024, 6, 10));
    EXPECT_EQ(total.text().toStdString(), "21");
    // Rated by the moon all day: 1 most days, 2 at the quarters, 3 about
    // the full moon.
    std::multiset<int> ratings;
    for (const auto& [day, chance] : days) {
        ratings.insert(chance);
    }
    ASSERT_EQ(std::set<int>(ratings.begin(), ratings.end()), (std::set<int>{1, 2, 3}));

    ClickTask("Cut worst");
    days = StoredChances(dm());
    EXPECT_EQ(days.size(), ratings.count(2) + ratings.count(3));
    EXPECT_TRUE(std::none_of(days.begin(), days.end(), [](auto& d) { return d.second == 1; }));
    EXPECT_EQ(total.text().toStdString(), std::to_string(days.size()));

    ClickTask("Cut to best");
    days = StoredChances(dm());
    EXPECT_EQ(days.size(), ratings.count(3));
    EXPECT_TRUE(std::all_of(days.begin(), days.end(), [](auto& d) { return d.second == 3; }));
    EXPECT_EQ(total.text().toStdString(), std::to_string(days.size()));
    QApplication::processEvents();
    SavePicture(W().grab().toImage(), "whole_program_cut_to_best");

    ClickTask("Clear");
    EXPECT_EQ(dm().tblResults.RecordCount(), 0);
    EXPECT_EQ(total.text().toStdString(), "0");
    // Nothing left to organize or print; the rows are blank.
    for (TTaskItem* item : Named<TTaskBand>("tbResults").findChildren<TTaskItem*>()) {
        EXPECT_FALSE(item->isEnabled()) << item->Caption().toStdString();
    }
    QApplication::processEvents();
    EXPECT_EQ(Colours(RowPicture(0)), 1);
    SavePicture(W().grab().toImage(), "whole_program_cleared");
}

// ------------------------------------------------------------ maps

TEST_F(WholeProgram, TheMapButtonsLoadSaveAndGrabALocationsMap) {
    StartAgain(false);
    const int id = AddTyped("Lake Vermilion", "Minnesota", "47.85", "92.35");
    ASSERT_GT(id, 0);
    // A map of the user's own in a folder of its own: orange west, green east.
    const QColor orange(240, 140, 20);
    const QColor green(20, 110, 40);
    const TempFolder files;
    const fs::path maps = files.Path() / "maps";
    fs::create_directories(maps);
    QImage drawn(480, 360, QImage::Format_RGB32);
    drawn.fill(orange);
    QPainter(&drawn).fillRect(240, 0, 240, 360, green);
    TJPEGImage file;
    file.Assign(drawn);
    file.SaveToFile((maps / "vermilion.jpg").string());

    ShowPage(TfrmQuorvane6::pgLocations);
    auto& tree = Named<QTreeWidget>("tvLocations");
    ClickNode(tree, Node("Lake Vermilion"));
    ASSERT_FALSE(Named<QPushButton>("btnSaveMap").isEnabled()) << "no map to save yet";

    // "Load Map for this Location" from the picture's menu stores the file's
    // picture as the place's map, shown when the place is chosen again.
    dialogs_.scriptFile((maps / "vermilion.jpg").string());
    ChooseFromMenu(Named<QWidget>("imgGE"), "Load Map for this Location");
    const int idMap = dm().GetLocationMapID(id);
    ASSERT_GE(idMap, 0) << "no map stored";
    EXPECT_EQ(dm().GetOpt("MapDir", ""), maps.string());
    ClickNode(tree, Node("Lake Vermilion")->parent());
    ClickNode(tree, Node("Lake Vermilion"));
    const QImage shown = Named<QWidget>("sbGE").grab().toImage();
    EXPECT_GT(ShareOf(shown, orange), 0.2);
    EXPECT_GT(ShareOf(shown, green), 0.2);
    SavePicture(W().grab().toImage(), "whole_program_map_loaded");

    // "Save Map" writes the map shown to the file the user names.
    const std::string saved = files / "saved.jpg";
    dialogs_.scriptFile(saved);
    Named<QPushButton>("btnSaveMap").click();
    ASSERT_TRUE(fs::exists(saved)) << "no map saved";
    TJPEGImage written;
    written.LoadFromFile(saved);
    ASSERT_EQ(written.Image().size(), drawn.size());
    EXPECT_GT(ShareOf(written.Image().copy(0, 0, 240, 360), orange), 0.9);
    EXPECT_GT(ShareOf(written.Image().copy(240, 0, 240, 360), green), 0.9);

    // "Grab Map" with the view connected: the view becomes the map, which
    // keeps its ID, at the first grab and at a second one elsewhere.
    Named<QCheckBox>("chkGE").click();
    ASSERT_TRUE(WaitForView());
    auto& grab = Named<QPushButton>("btnGrabMap");
    ASSERT_TRUE(grab.isEnabled());
    const auto grabbed = [&] {
        dialogs_.script(DialogAnswer::Yes);
        grab.click();
        EXPECT_EQ(dialogs_.shown().back().text,
                  "This operation will grab the map from Google Earth shown on\r\nthe screen and "
                  "assign it to Lake Vermilion. Continue?");
        EXPECT_EQ(dm().GetLocationMapID(id), idMap);
        TJPEGImage map;
        dm().LoadMap(idMap, map);
        return map.Image();
    };
    const QImage globe = grabbed();
    EXPECT_EQ(globe.size(), Named<QWidget>("pgGE").size()) << "not the view's picture";
    EXPECT_LT(ShareOf(globe, orange), 0.01);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {},
                       tree.visualItemRect(Node("Lake Vermilion")).center());
    ASSERT_TRUE(WaitForCentre(47.85, -92.35, 10000));
    QApplication::processEvents();
    const QImage lake = grabbed();
    EXPECT_NE(lake, globe) << "the second grab kept the first picture";
    SavePicture(globe, "whole_program_map_grabbed_globe");
    SavePicture(lake, "whole_program_map_grabbed_lake");
    // One map for the place, as before.
    qv::Table& links = dm().tblLocationMaps;
    int own = 0;
    for (links.First(); !links.Eof(); links.Next()) {
        own += links.FieldByName("IDLocation").AsInteger() == id ? 1 : 0;
    }
    EXPECT_EQ(own, 1);
}

// ------------------------------------------------------------ earth view layers

TEST_F(WholeProgram, ALayerSwitchedOffInTheLayersTreeIsNotDrawn) {
    StartAgain(true);
    ASSERT_TRUE(WaitForView());
    ShowPage(TfrmQuorvane6::pgLocations);
    auto& tree = Named<QTreeWidget>("tvLayers");
    QTreeWidgetItem* layer = FindChildNodeByText(&tree, "Shorelines and lakes");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->checkState(0), Qt::Checked);
    ASSERT_EQ(layer->parent()->checkState(0), Qt::Checked);
    // The folder opens under the keyboard.
    ClickNode(tree, layer->parent());
    QTest::keyClick(&tree, Qt::Key_Right);
    ASSERT_TRUE(layer->parent()->isExpanded());

    // The shorelines are drawn in yellow over the globe.
    const QColor shore(255, 230, 90);
    const auto view = [this] { return Named<QWidget>("pgGE").grab().toImage(); };
    ASSERT_TRUE(WaitUntil([&] { return ShareOf(view(), shore, 30) > 0.002; }, 10000))
        << "no shorelines drawn";
    SavePicture(W().grab().toImage(), "whole_program_layer_on");

    // A click on the layer's check box: the view is drawn without them.
    QStyleOptionViewItem option;
    option.initFrom(&tree);
    option.rect = tree.visualItemRect(layer);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    const QRect box =
        tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
    ASSERT_EQ(layer->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(WaitUntil([&] { return ShareOf(view(), shore, 30) == 0; }, 10000))
        << "the shorelines are still drawn";
    EXPECT_GT(OceanShare(view()), 0.15) << "the rest of the globe is drawn";
    SavePicture(W().grab().toImage(), "whole_program_layer_off");
}

// ------------------------------------------------------------ weather

TEST_F(WholeProgram, AddToLocationsMarksAPlaceTheWeatherPagesKnowAndTriesAgainAfterAFailure) {
    ServeWeather("fiveday.html", "mobile.html");
    StartAgain(false);
    auto& tree = Named<QTreeWidget>("tvLocations");
    auto& weather = Named<QLabel>("labCWeatherVal");

    // The pages know the place: the dialog says so and the place is marked.
    QString said;
    const int known = AddTyped("Utah Lake", "Utah", "40.2", "111.8", [&](TLocationDialog& Dialog) {
        said = Dialog.findChild<QLabel*>("labWeather")->text();
        SavePicture(Dialog.grab().toImage(), "whole_program_weather_found_dialog");
    });
    ASSERT_GT(known, 0);
    EXPECT_EQ(said.toStdString(), TLocationDialog::kWeatherFound);
    EXPECT_TRUE(dm().GetLocationWeatherOK(known));
    ClickNode(tree, Node("Utah Lake"));
    EXPECT_EQ(weather.text().toStdString(), "Acquired");
    const auto asked = server_.requests();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().target,
              std::string(kFiveDayPath) + "?zip=Utah%20Lake%2CUtah&GO.x=0&GO.y=0");

    // The pages fail at first: the place is not marked, and "Try Weather
    // Again" with another nearest place asks them anew once they answer.
    FailWeather();
    dialogs_.clear();
    QString first;
    bool retryOffered = false;
    QString retried;
    const int failed =
        AddTyped("Bear Lake", "Utah", "41.95", "111.33", [&](TLocationDialog& Dialog) {
            first = Dialog.findChild<QLabel*>("labWeather")->text();
            SavePicture(Dialog.grab().toImage(), "whole_program_weather_missing_dialog");
            auto* city = Dialog.findChild<QLineEdit*>("edCityVal");
            auto* again = Dialog.findChild<QPushButton*>("btnWeather");
            city->clear();
            QTest::keyClicks(city, "Garden City");
            retryOffered = again->isEnabled();
            ServeWeather("fiveday.html", "mobile.html");
            again->click();
            retried = Dialog.findChild<QLabel*>("labWeather")->text();
            SavePicture(Dialog.grab().toImage(), "whole_program_weather_retried_dialog");
        });
    ASSERT_GT(failed, 0);
    EXPECT_EQ(first.toStdString(), TLocationDialog::kWeatherMissing);
    EXPECT_EQ(std::count_if(
                  dialogs_.shown().begin(), dialogs_.shown().end(),
                  [](const qv::Message& m) { return m.text == NetworkMessageText("Quorvane 6"); }),
              1)
        << "one network message for the failed check";
    EXPECT_TRUE(retryOffered);
    EXPECT_EQ(retried.toStdString(), TLocationDialog::kWeatherFound);
    EXPECT_EQ(server_.requests().back().target,
              std::string(kFiveDayPath) + "?zip=Garden%20City%2CUtah&GO.x=0&GO.y=0");
    EXPECT_TRUE(dm().GetLocationWeatherOK(failed));
    EXPECT_EQ(dm().GetLocationCity(failed), "Garden City");
    ClickNode(tree, Node("Bear Lake"));
    EXPECT_EQ(weather.text().toStdString(), "Acquired");
    SavePicture(W().grab().toImage(), "whole_program_weather_acquired");
}

// The number of network messages among the messages shown.
long NetworkMessages(const qv::test::ScriptedDialogs& Dialogs) {
    return std::count_if(Dialogs.shown().begin(), Dialogs.shown().end(), [](const qv::Message& m) {
        return m.text == NetworkMessageText("Quorvane 6");
    });
}

// Both weather sites answer 200, with nothing a forecast can be read from:
// random bytes, a Wi-Fi sign-in page. The new place is not marked as having
// weather and its dialog says that no forecast could be read, with no
// network message; Calculate Peaks then names the days it rated without
// weather, in one message.
TEST_F(WholeProgram, AWeatherAnswerWithoutAForecastIsAFailureAndSaidOnce) {
    const std::string noise = qv::test::RandomBytes(200000);
    struct Case {
        const char* What;
        const char* Place;
        std::string Body;
    };
    const Case cases[] = {{"random bytes", "Bear Lake", noise},
                          {"a sign-in page", "Pelican Lake", qv::test::kSignInPage}};
    StartAgain(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        server_.route(kFiveDayPath, qv::test::CannedResponse::ok(c.Body));
        server_.route(kMobilePath, qv::test::CannedResponse::ok(c.Body));
        dialogs_.clear();
        QString said;
        const int id = AddTyped(c.Place, "Minnesota", "46.7", "94.1", [&](TLocationDialog& Dialog) {
            said = Dialog.findChild<QLabel*>("labWeather")->text();
            SavePicture(Dialog.grab().toImage(),
                        QString("whole_program_weather_unreadable_dialog_%1").arg(c.Place));
        });
        ASSERT_GT(id, 0);
        EXPECT_EQ(said.toStdString(),
                  "The weather pages answered, but no forecast could be read from their answers. "
                  "Try Weather Again later, or with a different populated area near this "
                  "location.");
        EXPECT_FALSE(dm().GetLocationWeatherOK(id));
        EXPECT_TRUE(dialogs_.shown().empty()) << "no network message: the pages answered";
        ClickNode(Named<QTreeWidget>("tvLocations"), Node(c.Place));
        EXPECT_EQ(Named<QLabel>("labCWeatherVal").text().toStdString(), "Failed");

        Pick("cbLocation", c.Place);
        Tick("chkWeather", true);
        dialogs_.clear();
        dialogs_.onShow = [this, &c](const qv::Message&) {
            SavePicture(W().grab().toImage(),
                        QString("whole_program_weather_unreadable_calculated_%1").arg(c.Place));
        };
        Calculate(EncodeDate(2024, 6, 10), EncodeDate(2024, 6, 12));
        dialogs_.onShow = nullptr;
        ASSERT_EQ(dialogs_.shown().size(), 1u) << "told once";
        EXPECT_EQ(dialogs_.shown()[0].caption, "Information");
        EXPECT_EQ(dialogs_.shown()[0].text, std::string("No weather forecast could be read for ") +
                                                c.Place +
                                                ", so these days were rated without weather:\r\n"
                                                "Mon, 06/10/2024 to Wed, 06/12/2024");
        EXPECT_EQ(Result(id, EncodeDate(2024, 6, 11)).FieldByName("012").AsInteger(),
                  Result(id, EncodeDate(2024, 6, 11)).FieldByName("011").AsInteger());
    }
}

// A stalled five-day site: once the user was told that it fails, the same
// check asks it no further page (it would wait for each again), while the
// mobile site of its own still answers. The next action asks it anew.
TEST_F(WholeProgram, AStalledWeatherSiteIsNotAskedAgainInTheSameAction) {
    qv::test::LoopbackHttpServer mobile;
    mobile.route(kMobilePath, qv::test::CannedResponse::ok(qv::test::readFile(
                                  std::string(QUORVANE_FIXTURES_DIR) + "/weather/mobile.html")));
    adjustParts_ = [&mobile](TProgramParts& Parts) { Parts.WeatherPages.Mobile = mobile.url(""); };
    server_.route(kFiveDayPath,
                  qv::test::CannedResponse::stall("<html>" + std::string(4000, ' '), 0));
    Make();
    THTTPLimits limits;
    limits.StallTime = std::chrono::seconds(1);
    program_->HTTP().SetLimits(limits);
    dm().SetOptBool("HasRun", true);
    dm().SetOptBool("Upgrade", false);
    dm().SetOptBool("AutoGE", false);
    Run();
    const auto fiveDayAsked = [this] {
        const auto requests = server_.requests();
        return std::count_if(requests.begin(), requests.end(), [](const auto& r) {
            return r.pathAndQuery().rfind(kFiveDayPath, 0) == 0;
        });
    };
    QString said;
    const int id = AddTyped("Utah Lake", "Utah", "40.2", "111.8", [&](TLocationDialog& Dialog) {
        said = Dialog.findChild<QLabel*>("labWeather")->text();
    });
    ASSERT_GT(id, 0);
    EXPECT_EQ(fiveDayAsked(), 1) << "the stalled site was asked again after its message";
    EXPECT_EQ(NetworkMessages(dialogs_), 1);
    EXPECT_GE(mobile.requestCount(), 1u) << "the other site is still asked";
    EXPECT_EQ(said.toStdString(), TLocationDialog::kWeatherFound);

    Pick("cbLocation", "Utah Lake");
    Calculate(now_, now_);
    EXPECT_EQ(fiveDayAsked(), 2) << "a new action asks the site anew";
    EXPECT_EQ(NetworkMessages(dialogs_), 2);
}

// Pixels that differ between two pictures of a row in the band of its peak
// bars (below its texts, above its hour axis).
int ChangedInBars(const QImage& A, const QImage& B) {
    if (A.size() != B.size()) {
        return A.width() * A.height();
    }
    int changed = 0;
    for (int y = A.height() * 45 / 140; y < A.height() * 118 / 140; ++y) {
        for (int x = 0; x < A.width(); ++x) {
            changed += A.pixel(x, y) != B.pixel(x, y) ? 1 : 0;
        }
    }
    return changed;
}

TEST_F(WholeProgram, WithWeatherRatesTheDaysByTheirForecast) {
    // The forecast read on 06/20/2024 has thunderstorms on its third day,
    // 06/22, the day of the full moon; the day before is sunny.
    now_ = EncodeDate(2024, 6, 20) + 0.5;
    ServeWeather("fiveday.html", "mobile.html");
    StartAgain(false);
    const int id = AddTyped("Utah Lake", "Utah", "40.2", "111.8");
    ASSERT_GT(id, 0);
    Pick("cbLocation", "Utah Lake");
    Pick("cbFishing", "Fishing");
    Pick("cbHours", "All Day");
    Tick("chkWeather", true);
    const TDateTime sunny = EncodeDate(2024, 6, 21);
    const TDateTime stormy = EncodeDate(2024, 6, 22);
    Calculate(sunny, stormy);

    // Stored: the full moon rates "Excellent" without weather, the storm
    // "Bad" with it; the sunny day rates alike with and without.
    EXPECT_EQ(Result(id, stormy).FieldByName("031").AsInteger(), 3);
    EXPECT_EQ(Result(id, stormy).FieldByName("032").AsInteger(), 0);
    EXPECT_EQ(Result(id, stormy).FieldByName("Chance").AsInteger(), 0);
    EXPECT_EQ(Result(id, sunny).FieldByName("031").AsInteger(), 3);
    EXPECT_EQ(Result(id, sunny).FieldByName("032").AsInteger(), 3);
    QApplication::processEvents();
    const QImage sunnyWith = RowPicture(0);
    const QImage stormyWith = RowPicture(1);
    SavePicture(W().grab().toImage(), "whole_program_with_weather");

    // Shown: without weather the stormy day's bars stand higher; the sunny
    // day's do not move.
    Tick("chkWeather", false);
    EXPECT_EQ(Result(id, stormy).FieldByName("Chance").AsInteger(), 3);
    QApplication::processEvents();
    EXPECT_GT(ChangedInBars(stormyWith, RowPicture(1)), 500);
    EXPECT_EQ(ChangedInBars(sunnyWith, RowPicture(0)), 0);
    SavePicture(W().grab().toImage(), "whole_program_without_weather");
}

}  // namespace
}  // namespace qvtest

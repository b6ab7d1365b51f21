// Calculate Peaks on a copy of the delivered database, through the page's
// real controls and period dialog, the dialog's answers scripted: the wiring
// of the page to the peak run (whose own tests are in tests/storeddays).
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>

#include <algorithm>
#include <filesystem>

#include "app/frame/page_partners.h"
#include "app/results/results_page.h"
#include "datastore/data_module.h"
#include "platform/exception.h"
#include "tests/support/database_fixture.h"
#include "tests/support/fake_page_host.h"
#include "tests/support/fake_page_partners.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_folder.h"
#include "ui_period_dialog.h"
#include "ui_results_page.h"
#include "web/http.h"
#include "web/site_config.h"
#include "web/weather.h"
#include "web/weather_data.h"

namespace {

// A program folder with a copy of the delivered database.
void CopyDelivered(const qvtest::TempFolder& folder) {
    qvtest::CopyDeliveredDatabase(folder.Path());
}

// What the scripted period dialog answers.
struct DialogAnswer {
    TDateTime from, till;
    std::vector<int> excluded;  // 0 = Monday .. 6 = Sunday
    bool clear = false;
};

// The data module, the page and the locations of a run.
class PeakRun {
  public:
    explicit PeakRun(const std::string& programDir) {
        dm = std::make_unique<TdmQuorvane>(programDir, [this] { return now; });
        dm->DataModuleCreate();
        host = std::make_unique<qvtest::FakeHost>(*dm);
        page = std::make_unique<TResultsPage>(*host, weather);
        page->Now = [this] { return now; };
        page->ShowPeriodDialog = [this](TfrmPeriod& d) {
            ++dialogShown;
            // Click the dates as a user does: From first, then Till.
            d.SetFromDate(period.from);
            d.calFromClick();
            d.SetTillDate(period.till);
            d.calTillClick();
            for (int i = 0; i < 7; ++i) {
                const bool off = std::find(period.excluded.begin(), period.excluded.end(), i) !=
                                 period.excluded.end();
                d.ui().lbInclude->item(i)->setCheckState(off ? Qt::Unchecked : Qt::Checked);
            }
            d.ui().chkReplace->setChecked(period.clear);
            d.btnOKClick();
            return d.result();
        };
    }

    int AddPlace(const std::string& name, const std::string& state, double lat, double lon) {
        std::string n = name;
        const int id = dm->AddLocation(n, "", dm->GetStateIDByName(state), lat, lon, 0);
        page->RefreshLocations();
        return id;
    }

    void Select(int idLocation) {
        QComboBox* combo = page->ui().cbLocation;
        combo->setCurrentIndex(combo->findData(idLocation));
    }

    void Run(int idLocation, DialogAnswer p) {
        Select(idLocation);
        period = std::move(p);
        page->btnPeriodClick();
    }

    int Rows() { return dm->tblResults.RecordCount(); }

    // Field of the result of a location and date; -1 when there is none.
    int ResultField(int idLocation, TDateTime date, const char* field) {
        qv::Table& t = dm->tblResults;
        if (!t.Locate("IDLocation;Date", {qv::Value{std::int64_t{idLocation}}, qv::Value{date}})) {
            return -1;
        }
        return t.FieldByName(field).AsInteger();
    }

    TDateTime now = EncodeDate(2024, 3, 1) + 0.4;
    std::unique_ptr<TdmQuorvane> dm;
    std::unique_ptr<qvtest::FakeHost> host;
    qvtest::FakeWeatherCheck weather;
    std::unique_ptr<TResultsPage> page;
    DialogAnswer period;
    int dialogShown = 0;
};

class PeakRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CopyDelivered(folder_);
        run_ = std::make_unique<PeakRun>(folder_.Path().string() + "/");
        lake_ = run_->AddPlace("Lake Harriet", "Minnesota", 44.92, -93.31);
    }

    qvtest::TempFolder folder_{"/dev/shm"};
    std::unique_ptr<PeakRun> run_;
    int lake_ = 0;
};

TEST_F(PeakRunTest, ReversedPeriodWithoutWeekendsStoresTheWeekdays) {
    run_->page->FTopResultID = 777;
    // 2024-03-10 is a Sunday, 03-20 a Wednesday.
    run_->Run(lake_, {EncodeDate(2024, 3, 20), EncodeDate(2024, 3, 10), {5, 6}});
    TfrmPeriod& dialog = run_->page->frmPeriod();
    EXPECT_EQ(dialog.FromDate(), EncodeDate(2024, 3, 10));
    EXPECT_EQ(dialog.TillDate(), EncodeDate(2024, 3, 20));
    EXPECT_EQ(run_->Rows(), 8);
    for (const int day : {10, 16, 17}) {
        EXPECT_EQ(run_->ResultField(lake_, EncodeDate(2024, 3, day), "ID"), -1) << day;
    }
    EXPECT_NE(run_->ResultField(lake_, EncodeDate(2024, 3, 11), "ID"), -1);
    EXPECT_EQ(run_->page->FTopResultID, 777) << "the first day was excluded";
    // The window comes back: pages on, progress 0, idle; the total shown.
    EXPECT_TRUE(run_->host->pagesEnabled);
    EXPECT_EQ(run_->host->progress.back(), 0);
    EXPECT_EQ(run_->host->progress.size(), 13u);  // 0, eleven days, 0
    EXPECT_EQ(run_->host->statuses, (std::vector<std::string>{"Calculating...", "Idle."}));
    EXPECT_EQ(run_->host->resultTotal, 8);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The weekday choices persist.
    EXPECT_FALSE(run_->dm->GetOptBool("Include5", true));
    EXPECT_TRUE(run_->dm->GetOptBool("Include4", false));
}

// The weather module of a build that was given no weather pages (left empty
// or under reserved example domains): no request (the proxy that every
// request would pass sees none), no message box; the days are rated without
// a forecast and the status bar says so after the first run only.
TEST_F(PeakRunTest, WithoutAWeatherSourceNothingIsAskedAndTheUserIsToldOnce) {
    qv::test::LoopbackHttpServer proxy;
    proxy.setProxyMode();
    THTTP http(run_->host->dialogs, "Quorvane 6");
    http.SetProxy(proxy.address());
    http.SetProxyPort(std::to_string(proxy.port()));
    TQuorvaneWeatherData data(*run_->dm);
    for (const TWeatherPages& pages :
         {TWeatherPages{"", ""},
          TWeatherPages{"https://weather.example.com", "https://mobile.weather.example.com"}}) {
        TdmWeather weather(data, http, pages, [this] { return run_->now; });
        TModuleWeatherCheck module(&weather);
        run_->weather.Through = &module;
        run_->host->statuses.clear();
        run_->Run(lake_, {EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 3), {}});
        EXPECT_EQ(run_->host->statuses,
                  (std::vector<std::string>{"Calculating...", "Idle.", kWeatherNotConfiguredText}));
        run_->host->statuses.clear();
        run_->Run(lake_, {EncodeDate(2024, 3, 4), EncodeDate(2024, 3, 4), {}});
        EXPECT_EQ(run_->host->statuses, (std::vector<std::string>{"Calculating...", "Idle."}));
    }
    EXPECT_EQ(proxy.requestCount(), 0u);
    EXPECT_TRUE(run_->host->dialogs.shown().empty());
    EXPECT_EQ(run_->Rows(), 4);
    run_->dm->tblWeather.SetFiltered(false);
    EXPECT_EQ(run_->dm->tblWeather.RecordCount(), 0) << "no forecast: weather value 1";
}

// A configured page that cannot be reached keeps the network message.
TEST_F(PeakRunTest, AConfiguredWeatherSourceThatFailsShowsTheNetworkMessage) {
    THTTP http(run_->host->dialogs, "Quorvane 6");
    TQuorvaneWeatherData data(*run_->dm);
    const std::string closed = qv::test::closedLoopbackOrigin();
    TdmWeather weather(data, http, TWeatherPages{closed, closed}, [this] { return run_->now; });
    TModuleWeatherCheck module(&weather);
    run_->weather.Through = &module;
    run_->Run(lake_, {EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 1), {}});
    ASSERT_EQ(run_->host->dialogs.shown().size(), 1u);
    EXPECT_EQ(run_->host->dialogs.shown()[0].text, NetworkMessageText("Quorvane 6"));
    EXPECT_EQ(run_->host->statuses, (std::vector<std::string>{"Calculating...", "Idle."}));
    EXPECT_EQ(run_->Rows(), 1);
}

// When the forecast could not be had, Calculate Peaks with "With Weather"
// names the days it rated without one, in one message: each run of
// following days on a line, five lines at most and then a count. A forecast
// found, a place the pages do not know (told when it was added), the
// user's choice to go on without it, no weather source or ratings shown
// without weather say nothing.
TEST_F(PeakRunTest, TheDaysRatedWithoutAForecastAreNamedWhenItCouldNotBeHad) {
    // Forecasts of two days are kept from before: Tue 03/12 and Thu 03/14.
    TQuorvaneWeatherData data(*run_->dm);
    for (const int day : {12, 14}) {
        data.StoreWeather(lake_, EncodeDate(2024, 3, day), TWeatherDetails{2, 1});
    }
    struct Case {
        TWeatherResult Result;
        bool WithWeather;
        bool Said;
    };
    const Case cases[] = {
        {TWeatherResult::Unreadable, true, true},  {TWeatherResult::Failed, true, true},
        {TWeatherResult::NotKnown, true, false},   {TWeatherResult::Found, true, false},
        {TWeatherResult::WentOn, true, false},     {TWeatherResult::NotConfigured, true, false},
        {TWeatherResult::Unreadable, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Result));
        SCOPED_TRACE(c.WithWeather ? "with weather" : "without weather");
        run_->weather.result = c.Result;
        run_->page->ui().chkWeather->setChecked(c.WithWeather);
        run_->host->dialogs.clear();
        // Weekdays from Mon 03/04 to Fri 04/05.
        run_->Run(lake_, {EncodeDate(2024, 3, 4), EncodeDate(2024, 4, 5), {5, 6}});
        if (!c.Said) {
            EXPECT_TRUE(run_->host->dialogs.shown().empty());
            continue;
        }
        ASSERT_EQ(run_->host->dialogs.shown().size(), 1u);
        EXPECT_EQ(run_->host->dialogs.shown()[0].kind, qv::MessageKind::Information);
        EXPECT_EQ(run_->host->dialogs.shown()[0].text,
                  "No weather forecast could be read for Lake Harriet, so these days were rated "
                  "without weather:\r\n"
                  "Mon, 03/04/2024 to Fri, 03/08/2024\r\n"
                  "Mon, 03/11/2024\r\n"
                  "Wed, 03/13/2024\r\n"
                  "Fri, 03/15/2024\r\n"
                  "Mon, 03/18/2024 to Fri, 03/22/2024\r\n"
                  "and 10 more days");
    }
}

TEST_F(PeakRunTest, TheFirstDayBecomesTheTopRowAndChanceTheChosenColumn) {
    run_->page->ui().cbFishing->setCurrentIndex(2);
    run_->page->ui().cbHours->setCurrentIndex(1);
    run_->page->ui().chkWeather->setChecked(true);
    run_->Run(lake_, {EncodeDate(2024, 3, 11), EncodeDate(2024, 3, 13), {}});
    EXPECT_EQ(run_->Rows(), 3);
    EXPECT_EQ(run_->page->FTopResultID, run_->ResultField(lake_, EncodeDate(2024, 3, 11), "ID"));
    qv::Table& t = run_->dm->tblResults;
    for (t.First(); !t.Eof(); t.Next()) {
        EXPECT_EQ(t.FieldByName("Chance").AsInteger(), t.FieldByName("222").AsInteger());
    }
}

TEST_F(PeakRunTest, FailingLoadLeavesStoredResultsUntouched) {
    run_->Run(lake_, {EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 5), {}});
    // Latitude beyond the pole: it passes the missing-value check but the
    // place cannot be loaded.
    const int broken = run_->AddPlace("Broken", "Minnesota", 95.0, -93.0);
    run_->Run(broken, {EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 5), {}, true});
    EXPECT_EQ(run_->Rows(), 5) << "\"Clear previous calculations\" did not run";
    ASSERT_EQ(run_->host->dialogs.shown().size(), 1u);
    EXPECT_EQ(run_->host->dialogs.shown()[0].caption, "Error");
    EXPECT_EQ(run_->host->dialogs.shown()[0].text,
              "Location information was missing or incorrect.\r\nMake sure countries/states "
              "have a valid time zone and location\r\ndata is complete.");
    EXPECT_TRUE(run_->host->pagesEnabled);
}

TEST_F(PeakRunTest, IncompleteLocationsAreRefusedBeforeTheDialog) {
    struct Case {
        double lat, lon;
        bool zone;
        const char* text;
    };
    const Case cases[] = {
        {1000, -93, true,
         "This location has no valid latitude. Please edit it before\r\ncalculating peaks."},
        {45, 1000, true,
         "This location has no valid longitude. Please edit it before\r\ncalculating peaks."},
        {45, -93, false,
         "This location has no valid Time Zone. Please edit it before\r\ncalculating peaks."},
    };
    for (const Case& c : cases) {
        const int id =
            run_->AddPlace(std::string("Place ") + c.text[30], "Minnesota", c.lat, c.lon);
        if (!c.zone) {
            qv::Table& t = run_->dm->tblLocations;
            ASSERT_TRUE(t.Locate("ID", qv::Value{std::int64_t{id}}));
            t.Edit();
            t.FieldByName("TZ").SetAsInteger(-1);  // no zone
            t.Post();
        }
        run_->host->dialogs.clear();
        run_->Run(id, {EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 2), {}});
        ASSERT_EQ(run_->host->dialogs.shown().size(), 1u);
        EXPECT_EQ(run_->host->dialogs.shown()[0].text, c.text);
        EXPECT_EQ(run_->host->dialogs.shown()[0].caption, "Information");
    }
    EXPECT_EQ(run_->dialogShown, 0);
    EXPECT_EQ(run_->Rows(), 0);
}

TEST_F(PeakRunTest, AFailedRunStoresNothingAndRestoresTheWindow) {
    run_->Run(lake_, {EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 3), {}});
    const int before = run_->Rows();
    const int top = run_->page->FTopResultID;
    int posts = 0;
    run_->dm->tblResults.BeforePost = [&](qv::Table&) {
        if (++posts == 4) {
            throw Exception("disk full");
        }
    };
    run_->Run(lake_, {EncodeDate(2024, 3, 2), EncodeDate(2024, 3, 9), {}, true});
    run_->dm->tblResults.BeforePost = nullptr;
    EXPECT_EQ(run_->Rows(), before) << "the cleared rows are back, no new row stayed";
    EXPECT_EQ(run_->page->FTopResultID, top);
    EXPECT_EQ(run_->ResultField(lake_, EncodeDate(2024, 3, 1), "IDLocation"), lake_);
    ASSERT_EQ(run_->host->dialogs.shown().size(), 1u);
    EXPECT_EQ(run_->host->dialogs.shown()[0].caption, "Error");
    EXPECT_NE(run_->host->dialogs.shown()[0].text.find("disk full"), std::string::npos);
    EXPECT_TRUE(run_->host->pagesEnabled);
    EXPECT_EQ(run_->host->progress.back(), 0);
    EXPECT_EQ(run_->host->statuses.back(), "Idle.");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PeakRunTest, PeriodDialogCarriesFromToTillUntilTillIsClicked) {
    TfrmPeriod& d = run_->page->frmPeriod();
    EXPECT_EQ(d.ui().lbInclude->item(2)->text(), "Wedesdays");
    d.FTillTouched = false;
    d.SetFromDate(EncodeDate(2024, 5, 2));
    d.calFromClick();
    EXPECT_EQ(d.TillDate(), EncodeDate(2024, 5, 2));
    d.calTillClick();
    d.SetFromDate(EncodeDate(2024, 5, 9));
    d.calFromClick();
    EXPECT_EQ(d.TillDate(), EncodeDate(2024, 5, 2));
    // Cancelling still stores the choices.
    d.ui().lbInclude->item(3)->setCheckState(Qt::Unchecked);
    d.ui().chkReplace->setChecked(true);
    d.btnCancelClick();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(run_->dm->GetOptBool("Include3", true));
    EXPECT_TRUE(run_->dm->GetOptBool("chkReplace", false));
    // The layout: Till beside From, the buttons at the bottom.
    EXPECT_EQ(d.ui().calTill->x(), d.ui().calFrom->x() + d.ui().calFrom->width() + 16);
    EXPECT_EQ(d.width(), d.ui().calTill->x() + d.ui().calTill->width() + 4);
    EXPECT_EQ(d.ui().btnOK->y(), d.height() - 44);
    EXPECT_NEAR(d.windowOpacity(), 220.0 / 255.0, 0.01);
    const std::filesystem::path dir = QUORVANE_ARTIFACTS_DIR;
    std::filesystem::create_directories(dir);
    d.show();
    QApplication::processEvents();
    d.grab().save(QString::fromStdString((dir / "period_dialog.png").string()));
    d.hide();
}

TEST_F(PeakRunTest, PageWithAFewDaysAsArtifact) {
    const int sydney = run_->AddPlace("Sydney Harbour", "New South Wales", -33.86, 151.21);
    run_->Run(lake_, {EncodeDate(2024, 6, 14), EncodeDate(2024, 6, 16), {}});
    run_->Run(sydney, {EncodeDate(2024, 6, 14), EncodeDate(2024, 6, 15), {}});
    TResultsPage& page = *run_->page;
    page.ui().cbSorting->setCurrentIndex(1);
    page.cbSortingChange();
    page.resize(780, 560);
    page.show();
    QApplication::processEvents();
    EXPECT_TRUE(page.ui().scrResult->isVisible());
    EXPECT_TRUE(page.TaskItemEnabled(TResultsPage::tiSaveAsText));
    const QImage shot = page.grab().toImage();
    // The first row is painted: the axis starts white at unit x 10.
    const QPoint row = page.Row(0)->mapTo(&page, QPoint(0, 0));
    const double scale = page.Row(0)->width() / 520.0;
    EXPECT_EQ(shot.pixel(row.x() + RoundEven(10 * scale) + 1, row.y() + RoundEven(120 * scale)) |
                  0xFF000000,
              qRgb(255, 255, 255));
    const std::filesystem::path dir = QUORVANE_ARTIFACTS_DIR;
    std::filesystem::create_directories(dir);
    shot.save(QString::fromStdString((dir / "results_page.png").string()));
}

}  // namespace

/*
 * Exercises the location coordinate and properties dialogs against a data module holding one
 * state, two zones of which the state links only one, and a single location row. Each test builds
 * a dialog from a context that bundles the data module, scripted dialogs that record each message
 * shown, and a fake weather check whose recorded cities, known flag and forced result steer the
 * weather label. LoadLocation is always called before the form is read or clicked. The test then
 * inspects the generated Ui widgets and reads back the stored row to see what OK or Del wrote.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "app/locations/location_dialogs.h"
#include "services/app_info.h"
#include "tests/support/dm_fixture.h"
#include "tests/support/fake_page_partners.h"
#include "tests/support/scripted_dialogs.h"
#include "ui_location_dialog.h"
#include "web/site_config.h"

namespace {

class LocationDialogs : public qvtest::DataModuleTest {
  protected:
    // Ohio links only EST, so CST exists but is not offered for the state. The row then gets a
    // city, a state name and an Offset of 15, so tests can tell the stored offset from a zone's
    // position in the list.
    void SetUp() override {
        DataModuleTest::SetUp();
        ohio = AddState("Ohio", 0);
        eastern = AddZone("EST");
        central = AddZone("CST");
        Link(ohio, eastern);
        erie = AddLocationRow("Lake Erie", ohio, eastern);
        qv::Table& t = dm_->tblLocations;
        t.Locate("ID", qv::Value(static_cast<std::int64_t>(erie)));
        t.Edit();
        t.FieldByName("City").SetAsString("Cleveland");
        t.FieldByName("State").SetAsString("Ohio");
        t.FieldByName("Offset").SetAsInteger(15);
        t.Post();
    }

    // The weather check is passed by address, so what each dialog asks is seen in the fixture's
    // weather members.
    TLocationDialogContext Context() { return TLocationDialogContext{*dm_, dialogs, &weather}; }

    // Re-locates the location's row before reading, so the value comes from that row wherever the
    // table cursor was left.
    double Stored(const char* field) {
        dm_->tblLocations.Locate("ID", qv::Value(static_cast<std::int64_t>(erie)));
        return dm_->tblLocations.FieldByName(field).AsFloat();
    }

    qv::test::ScriptedDialogs dialogs;
    qvtest::FakeWeatherCheck weather;
    // These are references into weather. They bind during construction to the member declared just
    // above, so weather must stay declared before them.
    const std::vector<std::string>& checked = weather.cities;
    bool& cityKnown = weather.known;
    // Filled in by SetUp. A zone ID of 0 is also written later to mean a place without a zone.
    int ohio = 0, eastern = 0, central = 0, erie = 0;
};

TEST_F(LocationDialogs, LoadShowsTheStoredLocation) {
    // A last argument of true opens the dialog for adding, as the OK caption shows. The zone box
    // is disabled because Ohio links a single zone. The latitude reads 45:00:0.00 N from the row's
    // stored Lat of 45.
    TfrmLocationCoordinates dialog(Context(), erie, true);
    dialog.LoadLocation();
    Ui::TLocationDialog& f = dialog.Form();
    EXPECT_EQ(f.edName->text(), "Lake Erie");
    EXPECT_EQ(f.edCityVal->text(), "Cleveland");
    EXPECT_EQ(f.cbTZ->currentText(), "EST");
    EXPECT_FALSE(f.cbTZ->isEnabled());  // one zone only
    EXPECT_EQ(f.labState->text(), "State:");
    EXPECT_EQ(f.labStateVal->text(), "Ohio");
    EXPECT_EQ(f.edLat->text(), "45:00:0.00");
    EXPECT_EQ(f.cbLat->currentText(), "N");
    EXPECT_EQ(f.cbLon->currentText(), "W");
    EXPECT_EQ(f.labWeather->text(), TLocationDialog::kWeatherMissing);
    EXPECT_FALSE(f.btnWeather->isEnabled());
    EXPECT_EQ(f.btnOK->text(), "Add to Locations");
    EXPECT_EQ(dialog.windowTitle().toStdString(), TAppInfo().GetTitle("Location Properties"));
}

TEST_F(LocationDialogs, AnExistingLocationReadsSaveAndDiscardWithoutTheWarning) {
    // With false the dialog edits an existing location. The second warning and the coordinate
    // panel are hidden, and the place is shown read-only as a label.
    TfrmLocationProperties dialog(Context(), erie, false);
    dialog.LoadLocation();
    EXPECT_EQ(dialog.Form().btnOK->text(), "Save Changes");
    EXPECT_EQ(dialog.Form().btnDel->text(), "Discard Changes");
    EXPECT_TRUE(dialog.Form().labWarn2->isHidden());
    EXPECT_TRUE(dialog.Form().panCoordinates->isHidden());
    // No coordinates to type, but the place is shown, as stored or not set.
    EXPECT_EQ(dialog.Form().labPlace->text(), "Latitude, longitude:");
    EXPECT_EQ(dialog.Form().labPlaceVal->text(), "N45:00:0.00  W093:00:0.00");
    dm_->tblLocations.Locate("ID", qv::Value(static_cast<std::int64_t>(erie)));
    dm_->tblLocations.Edit();
    // A longitude of 1000 counts as not set. The second dialog then switches both the caption and
    // the value to the centre-of-map wording.
    dm_->tblLocations.FieldByName("Lon").SetAsFloat(1000);
    dm_->tblLocations.Post();
    TfrmLocationProperties unset(Context(), erie, true);
    unset.LoadLocation();
    EXPECT_EQ(unset.Form().labPlace->text(), "At the centre of the map:");
    EXPECT_EQ(unset.Form().labPlaceVal->text(), "not set");
    TfrmLocationCoordinates typed(Context(), erie, false);
    typed.LoadLocation();
    // The coordinates dialog shows the place in its edit fields, so the read-only value label is
    // hidden there.
    EXPECT_TRUE(typed.Form().labPlaceVal->isHidden()) << "the coordinates are typed there";
}

TEST_F(LocationDialogs, SavesTheCoordinatesWithTheChosenHemisphere) {
    // Worked values: latitude 45.5 with hemisphere index 1 (S) stores -45.5. Longitude 81:41:24
    // gives 81 + 41/60 + 24/3600 = 81.69, negated by the W loaded from the row. Result 1 means the
    // dialog was accepted.
    TfrmLocationCoordinates dialog(Context(), erie, false);
    dialog.LoadLocation();
    dialog.Form().edLat->setText("45.5");
    dialog.Form().cbLat->setCurrentIndex(1);  // S
    dialog.Form().edLon->setText("81:41:24");
    dialog.Form().edName->setText("Erie Shore");
    dialog.Form().btnOK->click();
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_DOUBLE_EQ(Stored("Lat"), -45.5);
    EXPECT_NEAR(Stored("Lon"), -81.69, 1e-9);
    EXPECT_EQ(dm_->GetLocationName(erie), "Erie Shore");
    EXPECT_EQ(Stored("Offset"), 15);  // not the zone's list position
}

TEST_F(LocationDialogs, ANamePastedWithControlCharactersIsStoredCleaned) {
    // The name is a tree node's text: cleaned as a rename in the tree is.
    TfrmLocationProperties dialog(Context(), erie, false);
    dialog.LoadLocation();
    // The tab becomes a space and the leading space and trailing newline are trimmed, leaving
    // "Erie Shore".
    dialog.Form().edName->setText(" Erie\tShore\n");
    dialog.Form().btnOK->click();
    EXPECT_EQ(dm_->GetLocationName(erie), "Erie Shore");
}

TEST_F(LocationDialogs, RefusesCoordinatesItWouldNotStoreAsTyped) {
    // An empty latitude, one with a trailing letter, and 91 are each refused. The scripted Ok
    // dismisses the warning, the dialog is not accepted, and the stored latitude stays 45. Each
    // refusal adds one warning, hence three in all.
    for (const char* latitude : {"", "45.5n", "91"}) {
        TfrmLocationCoordinates dialog(Context(), erie, false);
        dialog.LoadLocation();
        dialog.Form().edLat->setText(latitude);
        dialogs.script(qv::DialogAnswer::Ok);
        dialog.Form().btnOK->click();
        EXPECT_NE(dialog.result(), 1) << latitude;
        EXPECT_DOUBLE_EQ(Stored("Lat"), 45) << latitude;
    }
    ASSERT_EQ(dialogs.shown().size(), 3u);
    EXPECT_EQ(dialogs.shown().back().text,
              "Invalid Latitude. Correct or cancel adding this location.");
    EXPECT_EQ(dialogs.shown().back().caption, "Warning");
}

// The place keeps the zone it has until the user picks another: a zone that
// its state no longer links is listed beside the linked ones and chosen; a
// place without a zone shows the caption red, and saving leaves it as it is.
TEST_F(LocationDialogs, TheStoredZoneIsListedAndKeptThroughASaveUnchanged) {
    // Stored is the zone ID written to the row, Listed the combo's items joined by ", ", Chosen
    // its current text, and Caption the colour of the zone label.
    struct Case {
        const char* What;
        int Stored;
        const char* Listed;
        const char* Chosen;
        QColor Caption;
    };
    // CST is not linked to Ohio but is stored, so it is appended after EST and chosen. Zone 0
    // lists only EST and chooses nothing. After OK the row must still hold CST's ID or 0.
    const Case cases[] = {{"a zone the state does not link", central, "EST, CST", "CST", Qt::black},
                          {"no zone", 0, "EST", "", Qt::red}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        qv::Table& t = dm_->tblLocations;
        t.Locate("ID", qv::Value(static_cast<std::int64_t>(erie)));
        t.Edit();
        t.FieldByName("TZ").SetAsInteger(c.Stored);
        t.Post();
        TfrmLocationProperties dialog(Context(), erie, false);
        dialog.LoadLocation();
        QComboBox* zones = dialog.Form().cbTZ;
        QStringList listed;
        for (int i = 0; i < zones->count(); ++i) {
            listed << zones->itemText(i);
        }
        EXPECT_EQ(listed.join(", ").toStdString(), c.Listed);
        EXPECT_EQ(zones->currentText().toStdString(), c.Chosen);
        EXPECT_EQ(dialog.Form().labTZ->palette().color(QPalette::WindowText), c.Caption);
        dialog.Form().btnOK->click();
        EXPECT_EQ(dialog.result(), 1);
        EXPECT_EQ(dm_->GetLocationTZ(erie), c.Stored);
    }
}

TEST_F(LocationDialogs, WeatherRetryFollowsTheTypedPlace) {
    TfrmLocationProperties dialog(Context(), erie, false);
    dialog.LoadLocation();
    Ui::TLocationDialog& f = dialog.Form();
    // Typing a city alone asks nothing. Only the click asks, so checked holds exactly one
    // "Lakewood".
    f.edCityVal->setText("Lakewood");
    EXPECT_TRUE(f.btnWeather->isEnabled());
    f.btnWeather->click();  // not known
    EXPECT_EQ(checked, std::vector<std::string>{"Lakewood"});
    EXPECT_EQ(f.labWeather->text(), TLocationDialog::kWeatherMissing);
    EXPECT_TRUE(f.btnWeather->isEnabled());
    EXPECT_TRUE(f.btnOK->isEnabled());
    // An empty city disables the retry button again.
    f.edCityVal->setText("");
    EXPECT_FALSE(f.btnWeather->isEnabled());

    // The pages answer with nothing a forecast can be read from.
    weather.result = TWeatherResult::Unreadable;
    f.edCityVal->setText("Lakewood");
    f.btnWeather->click();
    EXPECT_EQ(f.labWeather->text(), TLocationDialog::kWeatherUnreadable);
    EXPECT_TRUE(f.btnWeather->isEnabled());

    cityKnown = true;
    // Clearing the forced result and setting cityKnown makes the next click report found. Found
    // then locks the city and the retry, and OK stores the weather flag.
    weather.result.reset();
    f.edCityVal->setText("Cleveland");
    f.btnWeather->click();
    EXPECT_EQ(f.labWeather->text(), TLocationDialog::kWeatherFound);
    EXPECT_FALSE(f.edCityVal->isEnabled());
    EXPECT_FALSE(f.btnWeather->isEnabled());
    f.btnOK->click();
    EXPECT_TRUE(dm_->GetLocationWeatherOK(erie));
}

// The pages stall: the dialog says what it waits for, and Esc goes on
// without them instead of closing the dialog.
TEST_F(LocationDialogs, EscWhileThePagesAreAskedGoesOnWithoutThem) {
    TfrmLocationProperties dialog(Context(), erie, false);
    dialog.LoadLocation();
    // The dialog is shown so it can be checked for visibility after each Esc.
    dialog.show();
    Ui::TLocationDialog& f = dialog.Form();
    f.edCityVal->setText("Lakewood");
    QString shownWhileWaiting;
    // OnAsk runs inside the weather check while the dialog waits. It records the waiting label,
    // presses Esc, then processes events for up to 5000 ms until the fake has counted one give-up.
    weather.OnAsk = [&] {
        shownWhileWaiting = f.labWeather->text();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(weather.goneOnWithout, 1, 5000);
    };
    f.btnWeather->click();
    EXPECT_EQ(shownWhileWaiting, TLocationDialog::kWeatherWaiting);
    EXPECT_TRUE(dialog.isVisible()) << "Esc went on without the weather, it did not close";
    EXPECT_EQ(f.labWeather->text(), TLocationDialog::kWeatherMissing);
    EXPECT_TRUE(f.btnOK->isEnabled());
    // Once nothing is pending, a second Esc closes the dialog, and the give-up count stays at 1.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible()) << "after the wait Esc closes the dialog as ever";
    EXPECT_EQ(weather.goneOnWithout, 1);
}

TEST_F(LocationDialogs, FoundWeatherCannotBeRetried) {
    // A flag already stored as found locks the city field and the retry button at load.
    dm_->SetLocationWeatherOK(erie, true);
    TfrmLocationProperties dialog(Context(), erie, false);
    dialog.LoadLocation();
    EXPECT_FALSE(dialog.Form().edCityVal->isEnabled());
    EXPECT_FALSE(dialog.Form().btnWeather->isEnabled());
}

// No weather source configured: the dialog says so, in black, and offers no
// retry; the location stays unmarked. One stored as found keeps its flag.
TEST_F(LocationDialogs, WithoutAWeatherSourceNoRetryIsOffered) {
    // Context is returned by value, so clearing WeatherConfigured affects only this copy.
    TLocationDialogContext context = Context();
    context.WeatherConfigured = false;
    TfrmLocationProperties dialog(context, erie, false);
    dialog.LoadLocation();
    Ui::TLocationDialog& f = dialog.Form();
    EXPECT_EQ(f.labWeather->text().toStdString(), kWeatherNotConfiguredText);
    EXPECT_EQ(f.labWeather->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_TRUE(f.edCityVal->isEnabled()) << "the nearest place can still be set";
    f.edCityVal->setText("Lakewood");
    EXPECT_FALSE(f.btnWeather->isEnabled());
    // Calling the handler directly, past the disabled button, still asks for nothing.
    dialog.btnWeatherClick();
    EXPECT_TRUE(checked.empty());
    dialog.show();
    // mkpath creates the artifacts directory if absent. The macro is a string literal joined to
    // the file name.
    QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
    EXPECT_TRUE(dialog.grab().save(QUORVANE_ARTIFACTS_DIR "/location_dialog_no_weather.png"));
    // OK still writes the typed city but leaves the weather flag unset.
    dialog.btnOKClick();
    EXPECT_FALSE(dm_->GetLocationWeatherOK(erie));
    EXPECT_EQ(dm_->GetLocationCity(erie), "Lakewood");

    // A flag already set shows as found and survives OK even without a configured source.
    dm_->SetLocationWeatherOK(erie, true);
    TfrmLocationProperties found(context, erie, false);
    found.LoadLocation();
    EXPECT_EQ(found.Form().labWeather->text(), TLocationDialog::kWeatherFound);
    found.btnOKClick();
    EXPECT_TRUE(dm_->GetLocationWeatherOK(erie));
}

TEST_F(LocationDialogs, DontAddChangesNothing) {
    // Del ends the dialog with result 2, neither 0 nor 1, and the typed name is never written.
    TfrmLocationCoordinates dialog(Context(), erie, true);
    dialog.LoadLocation();
    dialog.Form().edName->setText("Other");
    dialog.Form().btnDel->click();
    EXPECT_EQ(dialog.result(), 2);
    EXPECT_EQ(dm_->GetLocationName(erie), "Lake Erie");
}

// Pictures of both dialogs for a reviewer, and a check that they were
// really drawn with their labels inside.
TEST_F(LocationDialogs, ScreenshotsOfBothDialogs) {
    QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
    TfrmLocationCoordinates coordinates(Context(), erie, true);
    coordinates.LoadLocation();
    coordinates.show();
    // The grabbed picture being at least as wide as the latitude label, and the name field at
    // least 200 pixels, show that the form was laid out rather than drawn empty.
    const QImage picture = coordinates.grab().toImage();
    EXPECT_TRUE(picture.save(QUORVANE_ARTIFACTS_DIR "/location_coordinates_dialog.png"));
    EXPECT_GE(picture.width(), coordinates.Form().labLat->width());
    EXPECT_GE(coordinates.Form().edName->width(), 200);

    TfrmLocationProperties properties(Context(), erie, true);
    properties.LoadLocation();
    properties.show();
    EXPECT_TRUE(
        properties.grab().toImage().save(QUORVANE_ARTIFACTS_DIR "/location_properties_dialog.png"));
}

}  // namespace

// The preferences page on real widgets over a fresh option table: loading
// with defaults, the clock switch that keeps every hour, the storing of all
// keys at every change as one transaction.
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTest>

#include "app/settings/options_page.h"
#include "app/settings/system_page.h"
#include "settings_fixture.h"
#include "ui_options_page.h"
#include "ui_system_page.h"

namespace {

// The seventeen keys the page writes together at every change. AutoGE and Upgrade are left out
// because they are stored only when the window closes.
const char* const kPreferenceKeys[] = {
    "Hr24",      "Miles",      "Background", "Grid",  "ConfirmExit", "EUDate",
    "MoonTimes", "NightPeaks", "MinorPeaks", "WrkAM", "WrkAMTill",   "WrkPM",
    "WrkPMTill", "HDAM",       "HDAMTill",   "HDPM",  "HDPMTill"};

// Builds a fake host over the fixture's data module, with both settings pages on it. This lets an
// hour-format switch on the options page be checked in the system page's DST hour lists too.
class OptionsPageTest : public qvtest::DataModuleTest {
  protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        host_ = std::make_unique<qvtest::FakeHost>(*dm_);
        system_ = std::make_unique<TSystemPage>(*host_);
        page_ = std::make_unique<TOptionsPage>(*host_);
        // As the main window joins them.
        QObject::connect(page_.get(), &TOptionsPage::HourFormatChanged, system_.get(),
                         &TSystemPage::SetHourLists);
        // A fixed size, so the screenshots taken below always have the same dimensions.
        page_->resize(780, 520);
    }
    Ui::TOptionsPage& ui() { return page_->Form(); }
    // A key counts as stored when GetOpt returns something other than the fallback. So a key whose
    // stored value is the text "missing" would read as absent.
    bool Stored(const char* key) { return dm_->GetOpt(key, "missing") != "missing"; }

    std::unique_ptr<qvtest::FakeHost> host_;
    std::unique_ptr<TSystemPage> system_;
    std::unique_ptr<TOptionsPage> page_;
};

TEST_F(OptionsPageTest, AnEmptyOptionTableShowsTheDefaultsAndStoresThem) {
    page_->InitOptions();
    EXPECT_TRUE(ui().chkMiles->isChecked());
    EXPECT_TRUE(ui().chkBackground->isChecked());
    EXPECT_FALSE(ui().chkGrid->isChecked());
    EXPECT_TRUE(ui().chkConfirmExit->isChecked());
    EXPECT_FALSE(ui().chk24->isChecked());
    EXPECT_TRUE(ui().chkGEAuto->isChecked());
    EXPECT_TRUE(ui().chkUpgrade->isChecked());
    // Hour texts are right-aligned with leading spaces, so the stored option must map to exactly
    // this padded entry.
    EXPECT_EQ(ui().cbWorkDayAM->currentText(), "      6 am");
    EXPECT_EQ(ui().cbWorkdayPMTill->currentText(), "      9 pm");
    EXPECT_EQ(ui().cbHolidayAMTill->currentText(), "      noon");
    EXPECT_EQ(ui().cbHolidayPM->currentText(), "      noon");
    // In 12-hour form the holiday morning list has 13 entries, indices 0 to 12. The next test
    // depends on this count.
    EXPECT_EQ(ui().cbHolidayAM->count(), 13);
    for (const char* key : kPreferenceKeys) {
        EXPECT_TRUE(Stored(key)) << key;
    }
    // The hour keys store the list index, not the clock hour. Here 9 shows as "9 pm" here and as
    // "21" in 24-hour form.
    EXPECT_EQ(dm_->GetOpt("WrkPMTill", ""), "9");
    EXPECT_EQ(dm_->GetOpt("Miles", ""), "1");
    // The start-up switches are stored only when the window closes.
    EXPECT_FALSE(Stored("AutoGE"));
    EXPECT_FALSE(Stored("Upgrade"));
}

// WrkAM 7 shows as "7 am" and then as "7". The DST start hour at index 14 becomes "14" and back "2
// pm". Each switch must keep the index and only relabel the entries.
TEST_F(OptionsPageTest, TheClockSwitchKeepsEveryChosenHourInBothFormsAndInTheZoneEditor) {
    dm_->SetOptInt("WrkAM", 7);
    page_->InitOptions();
    system_->Form().cbDSTHour->setCurrentIndex(14);
    system_->Form().cbDSTEndHour->setCurrentIndex(2);
    ASSERT_EQ(ui().cbWorkDayAM->currentText(), "      7 am");
    page_->show();
    ui().pgOpt->setCurrentIndex(0);

    ui().chk24->click();
    EXPECT_EQ(ui().cbWorkDayAM->currentText(), "           7");
    EXPECT_EQ(ui().cbWorkdayPMTill->currentText(), "         21");
    EXPECT_EQ(system_->Form().cbDSTHour->currentText(), "         14");
    EXPECT_EQ(system_->Form().cbDSTEndHour->currentText(), "           2");
    EXPECT_EQ(dm_->GetOpt("Hr24", ""), "1");
    EXPECT_EQ(dm_->GetOpt("WrkAM", ""), "7");
    EXPECT_EQ(dm_->tblTZ.Tag, 0);  // new texts are no change of a zone

    // The second click returns to 12-hour form and must restore the labels and store Hr24 as 0.
    ui().chk24->click();
    EXPECT_EQ(ui().cbWorkDayAM->currentText(), "      7 am");
    EXPECT_EQ(system_->Form().cbDSTHour->currentText(), "      2 pm");
    EXPECT_EQ(dm_->GetOpt("Hr24", ""), "0");
}

TEST_F(OptionsPageTest, AnyOtherCheckBoxStoresEveryKeyAndLeavesTheHourListsAlone) {
    dm_->SetOptBool("Hr24", true);
    page_->InitOptions();
    ASSERT_EQ(ui().cbWorkDayAM->currentText(), "           6");
    // Emptying the table after InitOptions ensures that every key found below was written by the
    // Grid click itself, not left from loading.
    dm_->tblOpt.EmptyTable();
    page_->show();
    // Setting the index from code stores nothing by itself. The later Grid click must pick it up
    // with the rest.
    ui().cbHolidayPM->setCurrentIndex(3);  // not yet stored: set from code

    ui().chkGrid->click();
    for (const char* key : kPreferenceKeys) {
        EXPECT_TRUE(Stored(key)) << key;
    }
    EXPECT_EQ(dm_->GetOpt("Grid", ""), "1");
    EXPECT_EQ(dm_->GetOpt("Hr24", ""), "1");
    EXPECT_EQ(dm_->GetOpt("HDPM", ""), "3");
    // A check box other than the clock switch must not rebuild the hour lists, so the 24-hour text
    // stays.
    EXPECT_EQ(ui().cbWorkDayAM->currentText(), "           6");
    EXPECT_FALSE(Stored("AutoGE"));
}

// HDAM 13 lies past index 12 of the 13-entry list, and WrkPM -2 lies before index 0. Both load as
// no selection.
TEST_F(OptionsPageTest, AStoredHourOutsideTheListShowsNoneAndTheNextChangeStoresMinusOne) {
    dm_->SetOptInt("HDAM", 13);
    dm_->SetOptInt("WrkPM", -2);
    page_->InitOptions();
    EXPECT_EQ(ui().cbHolidayAM->currentIndex(), -1);
    EXPECT_EQ(ui().cbWorkDayPM->currentIndex(), -1);
    // InitOptions already writes the unselected index back as -1, so the out-of-range 13 is not
    // kept.
    EXPECT_EQ(dm_->GetOpt("HDAM", ""), "-1");

    page_->show();
    ui().chkNight->click();
    EXPECT_EQ(dm_->GetOpt("HDAM", ""), "-1");
    EXPECT_EQ(dm_->GetOpt("NightPeaks", ""), "1");
}

// The hook throws on ConfirmExit, the fifth key in kPreferenceKeys order. Any change therefore
// fails after Hr24, Miles, Background and Grid were posted. Expecting their old values proves the
// whole change is rolled back.
TEST_F(OptionsPageTest, OneChangeStoresAllItsKeysOrNone) {
    page_->InitOptions();
    page_->show();
    // The option table refuses the fifth key of the change.
    dm_->tblOpt.BeforePost = [](qv::Table& t) {
        if (t.FieldByName("Key").AsString() == "ConfirmExit") {
            throw qv::DatabaseError("the disk is full");
        }
    };
    // Miles starts checked, so this click unchecks it. The failed store must leave "1" in the
    // table.
    ui().chkMiles->click();
    ui().chk24->click();
    dm_->tblOpt.BeforePost = nullptr;
    EXPECT_EQ(dm_->GetOpt("Miles", ""), "1");
    EXPECT_EQ(dm_->GetOpt("Hr24", ""), "0");
    ASSERT_FALSE(host_->statuses.empty());
    // The database error reaches the user through the host's status line.
    EXPECT_NE(host_->statuses.back().find("the disk is full"), std::string::npos);

    // Each change stores every key from the widgets. So the Miles and Hr24 states left by the two
    // failed clicks are stored now, together with EUDate.
    ui().chkEU->click();  // the table works again
    EXPECT_EQ(dm_->GetOpt("Miles", ""), "0");
    EXPECT_EQ(dm_->GetOpt("Hr24", ""), "1");
    EXPECT_EQ(dm_->GetOpt("EUDate", ""), "1");
}

TEST_F(OptionsPageTest, TheTaskBandShowsEachSubPageAndEachIsDrawn) {
    page_->InitOptions();
    page_->show();
    const char* names[] = {"preferences_general", "preferences_fishing_hunting",
                           "preferences_times"};
    // Going from 2 down to 0 makes each ShowSheet call move away from a different sub-page than
    // the one it shows.
    for (int i = 2; i >= 0; --i) {
        page_->ShowSheet(i);
        EXPECT_EQ(ui().pgOpt->currentIndex(), i);
        const QImage shot = qvtest::SaveScreenshot(*page_, names[i]);
        // DistinctColours samples every third pixel and stops counting past 50. More than five
        // colours means the sub-page was actually drawn, not left blank.
        EXPECT_GT(qvtest::DistinctColours(shot), 5) << names[i];
    }
}

}  // namespace

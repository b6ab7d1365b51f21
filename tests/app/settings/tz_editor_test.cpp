// The time-zone editor: loading a zone (DST controls, hour labels, no dirty
// flag), an editor change reaching the zone that was edited whichever way
// the zone is left, and every delivered zone surviving an unchanged save.
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include "system_fixture.h"
#include "tests/support/file_io.h"

namespace {

using qvtest::SystemPageTest;

class TZEditorTest : public SystemPageTest {
  protected:
    void SetUp() override {
        SystemPageTest::SetUp();
        ShowSubPage(2);
    }
    // A choice of the user in an editor combo box.
    void Choose(QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
};

TEST_F(TZEditorTest, TheDSTControlsFollowUseDST) {
    PickZone("GMT");
    for (QWidget* w :
         {static_cast<QWidget*>(ui().cbDSTAhead), static_cast<QWidget*>(ui().cbDSTHour),
          static_cast<QWidget*>(ui().speDSTMinute), static_cast<QWidget*>(ui().cbDSTEndMonth),
          static_cast<QWidget*>(ui().speDSTEndMinute)}) {
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
    EXPECT_TRUE(ui().gbDSTStart->isEnabled());
    PickZone("EST");
    EXPECT_TRUE(ui().cbDSTAhead->isEnabled());
    EXPECT_TRUE(ui().cbDSTEndHour->isEnabled());
    ui().chkDST->click();  // off: the row's UseDST changes, the controls follow
    EXPECT_FALSE(dm_->tblTZ.FieldByName("UseDST").AsBoolean());
    EXPECT_FALSE(ui().cbDSTAhead->isEnabled());
}

TEST_F(TZEditorTest, LoadingShowsTheRowWithHourOrHoursAndSetsNoDirtyFlag) {
    PickZone("EST");
    EXPECT_EQ(ui().cbOfsAhead->currentText(), "-");
    EXPECT_EQ(ui().speOfsHours->value(), 5);
    EXPECT_EQ(ui().labOfsHours->text(), "hours");
    EXPECT_EQ(ui().speDSTHours->value(), 1);
    EXPECT_EQ(ui().labDSTHours->text(), "hour");
    EXPECT_EQ(ui().cbDSTWhich->currentText(), "second");
    EXPECT_EQ(ui().cbDSTDOW->currentText(), "Sunday");
    EXPECT_EQ(ui().cbDSTMonth->currentText(), "March");
    EXPECT_EQ(ui().cbDSTHour->currentText(), "      2 am");
    EXPECT_EQ(ui().cbDSTEndMonth->currentText(), "November");
    EXPECT_EQ(ui().edTZName->text(), "EST");
    EXPECT_EQ(dm_->tblTZ.Tag, 0);
    EXPECT_EQ(dm_->tblTZ.State(), qv::DataSetState::Browse);

    const int one = AddRuleZone("WAT", 1, 0, false);
    ui().grTZ->Refresh();
    PickZone("WAT");
    EXPECT_EQ(dm_->tblTZ.FieldByName("ID").AsInteger(), one);
    EXPECT_EQ(ui().labOfsHours->text(), "hour");
    EXPECT_EQ(dm_->tblTZ.Tag, 0);
}

TEST_F(TZEditorTest, TheGMTSignGoesIntoTheZoneThatWasEdited) {
    PickZone("GMT");
    Choose(ui().cbOfsAhead, 1);
    EXPECT_EQ(dm_->tblTZ.Tag, 1);
    PickZone("ACST");
    EXPECT_EQ(ZoneField(gmt_, "OffsetAhead"), 1);
    EXPECT_EQ(ZoneField(acst_, "OffsetAhead"), 0);
    EXPECT_EQ(ui().cbOfsAhead->currentText(), "+");
    EXPECT_EQ(dm_->tblTZ.Tag, 0);
    PickZone("GMT");
    EXPECT_EQ(ui().cbOfsAhead->currentText(), "-");
}

TEST_F(TZEditorTest, AnEditorChangeIsWrittenWhenTheSubPageOrThePageIsLeft) {
    PickZone("EST");
    ui().speDSTMinute->setValue(30);  // as typed by the user
    EXPECT_EQ(dm_->tblTZ.Tag, 1);
    ShowSubPage(0);
    EXPECT_EQ(ui().pgSystem->currentWidget(), ui().tsCountries);
    EXPECT_EQ(ZoneField(est_, "DSTStartMinute"), 30);

    ShowSubPage(2);
    Choose(ui().cbDSTEndMonth, 9);
    // The main window posts the zone's row before the page is left.
    EXPECT_TRUE(TdmQuorvane::SafePost(dm_->tblTZ));
    EXPECT_EQ(ZoneField(est_, "DSTEndMonth"), 9);
    EXPECT_EQ(dm_->tblTZ.Tag, 0);

    Choose(ui().cbDSTWhich, 4);
    EXPECT_TRUE(page_->CanLeavePage());
    EXPECT_EQ(ZoneField(est_, "DSTStartWhich"), 4);
}

// Esc, in the editor or in the zone list, drops an editor change that is
// not in the row yet: the editor shows the zone as stored, and the next move
// writes nothing.
TEST_F(TZEditorTest, EscInTheEditorOrTheZoneListDropsTheChange) {
    for (QWidget* where :
         {static_cast<QWidget*>(ui().speOfsHours), static_cast<QWidget*>(ui().grTZ)}) {
        SCOPED_TRACE(where->objectName().toStdString());
        PickZone("EST");
        QTest::keyClick(ui().speOfsHours, Qt::Key_Up);
        ASSERT_EQ(dm_->tblTZ.Tag, 1);
        QTest::keyClick(where, Qt::Key_Escape);
        EXPECT_EQ(ui().speOfsHours->value(), 5);
        EXPECT_EQ(dm_->tblTZ.Tag, 0);
        PickZone("GMT");
        EXPECT_EQ(ZoneField(est_, "OffsetHour"), 5);
    }
}

TEST_F(TZEditorTest, TypingANameAfterAnEditorChangeKeepsBoth) {
    PickZone("GMT");
    Choose(ui().cbOfsAhead, 1);
    ui().edTZName->setText("UTC");
    emit ui().edTZName->textEdited("UTC");
    EXPECT_EQ(ui().cbOfsAhead->currentText(), "-");  // not reloaded from the row
    PickZone("EST");
    EXPECT_EQ(ZoneField(gmt_, "OffsetAhead"), 1);
    EXPECT_EQ(dm_->GetTZName(gmt_), "UTC");
}

TEST_F(TZEditorTest, TheEditorShowsTheRowItWillWriteWhenTheSubPageIsEntered) {
    PickZone("EST");
    ShowSubPage(0);
    dm_->GetTZName(acst_);  // a lookup moves the zone table while the editor is hidden
    ShowSubPage(2);
    EXPECT_EQ(ui().speOfsHours->value(), 9);
    EXPECT_EQ(ui().speOfsMinutes->value(), 30);
}

TEST_F(TZEditorTest, TheDSTHourListsSwitchClockFormAndKeepTheStoredHours) {
    PickZone("EST");
    page_->SetHourLists(true);
    EXPECT_EQ(ui().cbDSTHour->currentText(), "           2");
    EXPECT_EQ(ui().cbDSTHour->count(), 24);
    EXPECT_EQ(dm_->tblTZ.Tag, 0);
    PickZone("ACST");
    PickZone("EST");
    EXPECT_EQ(ZoneField(est_, "DSTStartHour"), 2);
    EXPECT_EQ(ui().cbDSTEndHour->currentText(), "           2");
}

// The delivered database: every zone opened and saved unchanged.
class DeliveredZonesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qvtest::CopyDeliveredDatabase(folder_.Path());
        dm_ = std::make_unique<TdmQuorvane>(folder_.Path().string() + "/");
        dm_->DataModuleCreate();
        host_ = std::make_unique<qvtest::FakeHost>(*dm_);
        page_ = std::make_unique<TSystemPage>(*host_);
        page_->InitDatabase();
        page_->show();
        page_->ShowSheet(2);
    }
    std::vector<std::vector<qv::Value>> Zones() {
        qv::Table t("tblTZ");
        t.SetDatabase(dm_->Database());
        t.Open();
        std::vector<std::vector<qv::Value>> rows;
        for (t.First(); !t.Eof(); t.Next()) {
            std::vector<qv::Value> row;
            for (int i = 0; i < t.FieldCount(); ++i) {
                row.push_back(t.Fields(i).AsValue());
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    qvtest::TempFolder folder_{"/dev/shm"};
    std::unique_ptr<TdmQuorvane> dm_;
    std::unique_ptr<qvtest::FakeHost> host_;
    std::unique_ptr<TSystemPage> page_;
};

TEST_F(DeliveredZonesTest, EveryZoneSavedUnchangedStaysByteIdentical) {
    const auto before = Zones();
    ASSERT_GT(before.size(), 20u);
    qv::DBGrid* grid = page_->Form().grTZ;
    bool sawQuarterHour = false;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        grid->setCurrentIndex(grid->model()->index(r, 0));
        sawQuarterHour |= page_->Form().speOfsMinutes->value() == 45;
        dm_->tblTZ.Edit();
        ASSERT_TRUE(page_->CanLeavePage()) << r;
    }
    EXPECT_TRUE(sawQuarterHour);  // Eucla's +8:45 is among them
    EXPECT_EQ(Zones(), before);
}

// The end of daylight saving is read in standard time: the delivered US
// zones end at 1 am and the Australian ones at 2 am, the hour the clock
// shows after it went back. The page and the help say so, so that no user
// "corrects" the 1 to a 2.
TEST_F(DeliveredZonesTest, TheEndOfDSTIsInStandardTimeAndThePageAndHelpSaySo) {
    const auto endHourOf = [this](const QString& zone) {
        qv::DBGrid* grid = page_->Form().grTZ;
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            if (grid->model()->index(r, 0).data().toString() == zone) {
                grid->setCurrentIndex(grid->model()->index(r, 0));
                return page_->Form().cbDSTEndHour->currentText().trimmed().toStdString();
            }
        }
        return std::string("no zone");
    };
    EXPECT_EQ(endHourOf("EST"), "1 am");
    EXPECT_EQ(endHourOf("AEST"), "2 am");

    const QLabel* note = page_->Form().labDSTEndStandard;
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->isEnabled());
    EXPECT_EQ(note->text().toStdString(),
              "in standard time: clocks going back from 2 am to 1 am end at 1 am");
    const std::string help = qv::test::readFile(std::string(QUORVANE_SOURCE_DIR) +
                                                "/widgets/help/topics/TimeZones.html");
    for (const char* told : {"given in standard time",
                             "from 2 am to 1 am, as in the United States, "
                             "the end is 1 am",
                             "from 3 am to 2 am, as in Australia, it is 2 am"}) {
        EXPECT_NE(help.find(told), std::string::npos) << told;
    }
}

}  // namespace

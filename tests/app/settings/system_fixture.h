#pragma once

#include <QTabWidget>

#include <memory>

#include "app/settings/system_page.h"
#include "settings_fixture.h"
#include "ui_system_page.h"

namespace qvtest {

// The countries and time zones page, shown and hooked as at start-up, over
// two built-in states, two countries of the user's and three zones.
class SystemPageTest : public DataModuleTest {
  protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        ontario_ = AddState("Ontario", 3, "p", "ON");
        ohio_ = AddState("Ohio", 0, "s", "OH");
        wales_ = AddState("Wales", 4, "c", "WA");
        chile_ = AddState("Chile", 4, "c", "CL");
        est_ = AddRuleZone("EST", 5, 1, true);
        gmt_ = AddRuleZone("GMT", 0, 0, false);
        acst_ = AddRuleZone("ACST", 9, 0, true, 30);
        LinkByNames("Ontario", "EST");
        LinkByNames("Wales", "GMT");
        LinkByNames("Chile", "EST");
        dm_->tblStates.First();
        dm_->tblTZ.First();
        dm_->tblStateTZ.First();

        host_ = std::make_unique<FakeHost>(*dm_);
        page_ = std::make_unique<TSystemPage>(*host_);
        page_->InitDatabase();
        page_->resize(780, 560);
        page_->show();
        page_->cbSortStateTZChange();  // as the start sequence does
        page_->pgSystemChange();
    }

    // A zone with a daylight-saving rule: starts on the second Sunday of
    // March at 2:00, ends on the first Sunday of November at 2:00.
    int AddRuleZone(const std::string& name, int offsetHour, int offsetAhead, bool useDST,
                    int offsetMinute = 0) {
        qv::Table& t = dm_->tblTZ;
        t.Append();
        const std::pair<const char*, int> values[] = {{"OffsetAhead", offsetAhead},
                                                      {"OffsetHour", offsetHour},
                                                      {"OffsetMinute", offsetMinute},
                                                      {"DSTOffsetAhead", 0},
                                                      {"DSTOffsetHour", 1},
                                                      {"DSTOffsetMinute", 0},
                                                      {"DSTStartWhich", 1},
                                                      {"DSTStartDOW", 6},
                                                      {"DSTStartMonth", 2},
                                                      {"DSTStartHour", 2},
                                                      {"DSTStartMinute", 0},
                                                      {"DSTEndWhich", 0},
                                                      {"DSTEndDOW", 6},
                                                      {"DSTEndMonth", 10},
                                                      {"DSTEndHour", 2},
                                                      {"DSTEndMinute", 0}};
        for (const auto& [field, value] : values) {
            t.FieldByName(field).SetAsInteger(value);
        }
        t.FieldByName("Name").SetAsString(name);
        t.FieldByName("FullName").SetAsString(name + " Time");
        t.FieldByName("UseDST").SetAsBoolean(useDST);
        t.FieldByName("DSTName").SetAsString(useDST ? name + " Summer" : "");
        t.Post();
        return t.FieldByName("ID").AsInteger();
    }

    // A link made as the page makes it: the names picked, the rest by the
    // table's post rules.
    void LinkByNames(const std::string& state, const std::string& zone) {
        qv::Table& t = dm_->tblStateTZ;
        t.Append();
        t.FieldByName("loState").SetAsString(state);
        t.FieldByName("loTZ").SetAsString(zone);
        t.Post();
    }

    Ui::TSystemPage& ui() { return page_->Form(); }
    // A click on the task band item of a sub-page.
    void ShowSubPage(int index) { page_->ShowSheet(index); }
    // Picks the zone in the zone grid as the user does.
    void PickZone(const std::string& name) {
        for (int r = 0; r < ui().grTZ->model()->rowCount(); ++r) {
            if (ui().grTZ->model()->index(r, 0).data().toString().toStdString() == name) {
                ui().grTZ->setCurrentIndex(ui().grTZ->model()->index(r, 0));
                return;
            }
        }
        ADD_FAILURE() << "no zone " << name;
    }
    QStringList GridColumn(qv::DBGrid* grid, int column) {
        QStringList texts;
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            texts << grid->model()->index(r, column).data().toString();
        }
        return texts;
    }
    int ZoneField(int id, const char* field) {
        dm_->tblTZ.SetFiltered(false);
        qv::Table reader("tblTZ");
        reader.SetDatabase(dm_->Database());
        reader.Open();
        EXPECT_TRUE(reader.Locate("ID", qv::Value{std::int64_t{id}}));
        return reader.FieldByName(field).AsInteger();
    }

    qv::test::ScriptedDialogs& dialogs_() { return host_->dialogs; }
    // The stored links, whatever the table's filter.
    int Links() {
        qv::Table reader("tblStateTZ");
        reader.SetDatabase(dm_->Database());
        reader.Open();
        return reader.RecordCount();
    }

    std::unique_ptr<FakeHost> host_;
    std::unique_ptr<TSystemPage> page_;
    int ontario_ = 0, ohio_ = 0, wales_ = 0, chile_ = 0, est_ = 0, gmt_ = 0, acst_ = 0;
};

}  // namespace qvtest

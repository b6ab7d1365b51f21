/*
 * Provides a test base that writes result rows into a data module and prepares the results report
 * over them, plus helpers that read the texts of a prepared page by object name. TStoredDay gives
 * defaults for one row. AddDay turns a row into table fields, including the same chance in every
 * rating column. Prepare builds a print form over the module's options with a clock that returns
 * the fixture's fixed moment, so dates in the page header stay fixed. Fishing and BigGame are the
 * two print choices the tests use most.
 */
#pragma once

#include <string>

#include "app/printing/print_report.h"
#include "datastore/options.h"
#include "stored_days.h"
#include "tests/support/dm_fixture.h"

namespace qvtest {

// A stored day as the report reads it; times of day for the periods, -1 none.
struct TStoredDay {
    TDateTime Date = EncodeDate(2024, 3, 11);
    std::string Location = "Lake Minnetonka";
    // Eighteen columns come from 3 × 3 × 2 names, from "011" to "232", all set by AddDay.
    int Chance = 2;  // in all eighteen rating columns
    int MoonIndex = 5;
    // These are fractions of a day: 0.25 is 06:00, 0.5 is 12:00, 0.75 is 18:00 and 0.875 is 21:00.
    // A value of -1 stands for no period.
    TDateTime Major1 = 0.25, Major2 = 0.75, Minor1 = 0.5, Minor2 = 0.875;
    int IDLocation = 1;
};

// A data module with result rows and a print form over it, printed on a
// fixed day.
class PrintFixture : public DataModuleTest {
  protected:
    void AddDay(const TStoredDay& d) {
        // The location row is stored before the result row that refers to it.
        StoreLocation(*dm_->Database(), d.IDLocation);
        qv::Table& t = dm_->tblResults;
        t.Append();
        t.FieldByName("IDLocation").SetAsInteger(d.IDLocation);
        t.FieldByName("Date").SetAsDateTime(d.Date);
        t.FieldByName("LocationName").SetAsString(d.Location);
        t.FieldByName("MoonIndex").SetAsInteger(d.MoonIndex);
        t.FieldByName("Chance").SetAsInteger(d.Chance);
        // 7/24 of a day is 07:00 and 19/24 is 19:00. The moonset at 9.5/24 is 09:30. All are
        // offsets from the day's own date.
        t.FieldByName("SunRise").SetAsDateTime(d.Date + 7.0 / 24);
        t.FieldByName("SunSet").SetAsDateTime(d.Date + 19.0 / 24);
        // -1 stands for no moonrise on that day, and it prints as "--:--".
        t.FieldByName("MoonRise").SetAsDateTime(-1);
        t.FieldByName("MoonSet").SetAsDateTime(d.Date + 9.5 / 24);
        t.FieldByName("Major1").SetAsDateTime(d.Major1);
        t.FieldByName("Major2").SetAsDateTime(d.Major2);
        t.FieldByName("Minor1").SetAsDateTime(d.Minor1);
        t.FieldByName("Minor2").SetAsDateTime(d.Minor2);
        // These loops produce every rating column name, one digit each from the three lists, for
        // example "011", "012", "021", up to "232".
        for (const char* a : {"0", "1", "2"}) {
            for (const char* h : {"1", "2", "3"}) {
                for (const char* w : {"1", "2"}) {
                    t.FieldByName(std::string(a) + h + w).SetAsInteger(d.Chance);
                }
            }
        }
        t.Post();
    }

    void AddCalculatedDays(TDateTime Start, int Count) { StoreCalculatedDays(*dm_, Start, Count); }

    qv::report::TPreparedReport Prepare(const TPrintChoices& choices = Fishing()) {
        const TOptions options(*dm_);
        // The clock returns now_, so the report's print date does not depend on when the test
        // runs.
        TfrmPrint form(*dm_, options, [this] { return now_; });
        form.SetChoices(choices);
        return form.Prepare();
    }

  public:
    static TPrintChoices Fishing() { return {0, "Fishing", 1, "Holiday", false, "Date"}; }
    static TPrintChoices BigGame() { return {1, "Big Game", 1, "Holiday", false, "Date"}; }
};

// The texts of a layout object on a page, in drawing order.
inline std::vector<std::string> Texts(const qv::report::TPreparedPage& page,
                                      const std::string& name) {
    std::vector<std::string> texts;
    for (const auto* t : page.TextsNamed(name)) {
        texts.push_back(t->Text);
    }
    return texts;
}

inline std::string Text(const qv::report::TPreparedPage& page, const std::string& name) {
    const auto texts = Texts(page, name);
    // Anything other than exactly one text yields "<n texts>", so a failed comparison shows how
    // many were found.
    return texts.size() == 1 ? texts.front() : "<" + std::to_string(texts.size()) + " texts>";
}

}  // namespace qvtest

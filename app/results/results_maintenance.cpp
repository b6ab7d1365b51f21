// Keeping the stored results: the displayed rating, the order, and thinning.
#include <algorithm>
#include <vector>

#include "app/results/results_page.h"
#include "datastore/data_module.h"
#include "platform/sqlite_db.h"
#include "ui_results_page.h"

namespace {

// Index of each sort choice, and of its reverse.
struct TSortIndex {
    const char* Forward;
    const char* Reverse;
};
constexpr TSortIndex kSortIndexes[] = {
    {qv::kSequentialAccessIndex, qv::kSequentialAccessIndex},
    {"IdxDLC", "RDLC"},
    {"IdxDCL", "RDCL"},
    {"IdxLDC", "RLDC"},
    {"IdxLCD", "RLCD"},
    {"IdxCDL", "RCDL"},
    {"IdxCLD", "RCLD"},
};

}  // namespace

void TResultsPage::EmptyResults() {
    qv::Table& t = Host_.DataModule().tblResults;
    t.EmptyTable();
    t.First();
}

void TResultsPage::ClearResults() {
    EmptyResults();
    UpdateResults();
}

void TResultsPage::cbFishingChange() {
    TdmQuorvane& dm = Host_.DataModule();
    qv::Table& t = dm.tblResults;
    if (t.IsEmpty()) {
        return;
    }
    const std::string name = ChanceFieldName();
    // The active index may hold Chance: rewriting it moves rows under a
    // cursor, so the rows are taken from a list of their IDs.
    std::vector<std::int64_t> ids;
    t.First();
    while (!t.Eof()) {
        ids.push_back(t.FieldByName("ID").AsInteger());
        t.Next();
    }
    {
        qv::Savepoint rewrite(*dm.Database());
        for (const std::int64_t id : ids) {
            if (t.Locate("ID", qv::Value{id})) {
                t.Edit();
                t.FieldByName("Chance").SetAsInteger(t.FieldByName(name).AsInteger());
                t.Post();
            }
        }
        rewrite.Release();
    }
    UpdateResults();
}

void TResultsPage::cbSortingChange() {
    const int item = ui_->cbSorting->currentIndex();
    std::string index;
    if (item >= 0 && item < static_cast<int>(std::size(kSortIndexes))) {
        const TSortIndex& s = kSortIndexes[item];
        index = ui_->chkReverse->isChecked() ? s.Reverse : s.Forward;
    }
    Host_.DataModule().tblResults.SetIndexName(index);
    UpdateResults();
}

void TResultsPage::SetTopToFirst() {
    qv::Table& t = Host_.DataModule().tblResults;
    t.First();
    FTopResultID = t.IsEmpty() ? -1 : t.FieldByName("ID").AsInteger();
}

void TResultsPage::CutOutdated() {
    Host_.DataModule().DeleteResultsBefore(Today());
    SetTopToFirst();
    UpdateResults();
}

namespace {

// The lowest and highest Chance; 1000 and -1 for an empty table.
void ChanceRange(qv::Table& t, int& Low, int& High) {
    Low = 1000;
    High = -1;
    t.First();
    while (!t.Eof()) {
        const int chance = t.FieldByName("Chance").AsInteger();
        Low = std::min(Low, chance);
        High = std::max(High, chance);
        t.Next();
    }
}

}  // namespace

void TResultsPage::CutToBest() {
    TdmQuorvane& dm = Host_.DataModule();
    int low = 0, high = 0;
    ChanceRange(dm.tblResults, low, high);
    if (low == high) {
        return;  // all rated alike
    }
    dm.DeleteResultsRatedBelow(high);
    SetTopToFirst();
    UpdateResults();
}

void TResultsPage::CutWorst() {
    TdmQuorvane& dm = Host_.DataModule();
    int low = 0, high = 0;
    ChanceRange(dm.tblResults, low, high);
    if (low == high) {
        return;
    }
    dm.DeleteResultsRatedAt(low);
    SetTopToFirst();
    UpdateResults();
}

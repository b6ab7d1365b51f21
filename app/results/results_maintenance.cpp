// Keeping the stored results: the displayed rating, the order, and thinning.
// Each is one statement or a few over the whole table; while one runs the
// cursor is busy and the pages take no input.
#include "app/long_work.h"
#include "app/results/results_page.h"
#include "ui_results_page.h"

bool TResultsPage::AsLongWork(const std::function<bool()>& Do) {
    const TLongWork work(Host_);
    return !work.Ending() && Do();
}

void TResultsPage::ClearResults() {
    if (AsLongWork([this] {
            Days_.Clear();
            return true;
        })) {
        UpdateResults();
    }
}

void TResultsPage::cbFishingChange() {
    if (Days_.IsEmpty()) {
        return;
    }
    if (AsLongWork([this] {
            Days_.RewriteChance(Choice());
            return true;
        })) {
        UpdateResults();
    }
}

void TResultsPage::cbSortingChange() {
    Days_.SetOrder(ui_->cbSorting->currentIndex(), ui_->chkReverse->isChecked());
    UpdateResults();
}

void TResultsPage::CutOutdated() {
    if (AsLongWork([this] {
            Days_.CutOutdated(Today());
            return true;
        })) {
        UpdateResults();
    }
}

void TResultsPage::CutToBest() {
    if (AsLongWork([this] { return Days_.CutToBest(); })) {
        UpdateResults();
    }
}

void TResultsPage::CutWorst() {
    if (AsLongWork([this] { return Days_.CutWorst(); })) {
        UpdateResults();
    }
}

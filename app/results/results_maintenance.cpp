// Keeping the stored results: the displayed rating, the order, and thinning.
// Each is one statement or a few over the whole table; while one runs the
// cursor is busy and the pages take no input.
#include "app/results/results_page.h"
#include "long_work.h"
#include "ui_results_page.h"

void TResultsPage::ClearResults() {
    {
        const TLongWork work(Host_);
        if (work.Ending()) {
            return;
        }
        Days_.Clear();
    }
    UpdateResults();
}

void TResultsPage::cbFishingChange() {
    if (Days_.IsEmpty()) {
        return;
    }
    {
        const TLongWork work(Host_);
        if (work.Ending()) {
            return;
        }
        Days_.RewriteChance(Choice());
    }
    UpdateResults();
}

void TResultsPage::cbSortingChange() {
    Days_.SetOrder(ui_->cbSorting->currentIndex(), ui_->chkReverse->isChecked());
    UpdateResults();
}

void TResultsPage::CutOutdated() {
    {
        const TLongWork work(Host_);
        if (work.Ending()) {
            return;
        }
        Days_.CutOutdated(Today());
    }
    UpdateResults();
}

void TResultsPage::CutToBest() {
    bool changed = false;
    {
        const TLongWork work(Host_);
        if (work.Ending()) {
            return;
        }
        changed = Days_.CutToBest();
    }
    if (changed) {
        UpdateResults();
    }
}

void TResultsPage::CutWorst() {
    bool changed = false;
    {
        const TLongWork work(Host_);
        if (work.Ending()) {
            return;
        }
        changed = Days_.CutWorst();
    }
    if (changed) {
        UpdateResults();
    }
}

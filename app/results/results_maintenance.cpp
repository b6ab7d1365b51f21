// Keeping the stored results: the displayed rating, the order, and thinning.
#include "app/results/results_page.h"
#include "ui_results_page.h"

void TResultsPage::ClearResults() {
    Days_.Clear();
    UpdateResults();
}

void TResultsPage::cbFishingChange() {
    if (Days_.IsEmpty()) {
        return;
    }
    Days_.RewriteChance(Choice());
    UpdateResults();
}

void TResultsPage::cbSortingChange() {
    Days_.SetOrder(ui_->cbSorting->currentIndex(), ui_->chkReverse->isChecked());
    UpdateResults();
}

void TResultsPage::CutOutdated() {
    Days_.CutOutdated(Today());
    UpdateResults();
}

void TResultsPage::CutToBest() {
    if (Days_.CutToBest()) {
        UpdateResults();
    }
}

void TResultsPage::CutWorst() {
    if (Days_.CutWorst()) {
        UpdateResults();
    }
}

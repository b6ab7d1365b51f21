#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/page_host.h"
#include "datastore/options.h"
#include "tests/support/scripted_dialogs.h"

namespace qvtest {

// The main window as a page sees it: the options over the data module;
// records status, progress and the enabled state; dialogs answer from a
// script; the earth view's state is what the test sets.
class FakeHost final : public TPageHost {
  public:
    explicit FakeHost(TdmQuorvane& dm) : dm_(dm), options_(dm) {}

    TdmQuorvane& DataModule() override { return dm_; }
    TOptions& Options() override { return options_; }
    qv::DialogService& Dialogs() override { return dialogs; }
    void SetStatus(const std::string& Text) override { statuses.push_back(Text); }
    void EnablePages(bool Enabled) override { pagesEnabled = Enabled; }
    void SetProgress(int Percent) override {
        progress.push_back(Percent);
        if (OnProgress) {
            OnProgress(Percent);
        }
    }
    void SetResultTotal(int Total) override { resultTotal = Total; }
    void ShowHelp(const std::string& /*Topic*/) override {}
    bool GoogleEarthConnectable() override { return googleEarthConnectable; }
    bool Ending() const override { return ending; }

    qv::test::ScriptedDialogs dialogs;
    std::vector<std::string> statuses;
    std::vector<int> progress;
    std::function<void(int)> OnProgress;
    bool pagesEnabled = true;
    bool googleEarthConnectable = false;
    bool ending = false;
    int resultTotal = -1;

  private:
    TdmQuorvane& dm_;
    TOptions options_;
};

}  // namespace qvtest

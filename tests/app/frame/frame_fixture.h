#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame/main_window.h"
#include "datastore/data_module.h"
#include "services/log.h"
#include "tests/support/database_fixture.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/scripted_dialogs.h"
#include "ui_main_window.h"
#include "web/http.h"
#include "web/remote_options.h"
#include "widgets/app_module.h"
#include "widgets/help.h"

namespace qvtest {

// The main window over a fresh program folder (schema only, an empty option
// table, the help topics, logging on), with scripted dialogs. No remote
// options file, so the upgrade check never finds anything to fetch.
class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::copy(std::string(QUORVANE_SOURCE_DIR) + "/widgets/help/topics",
                              program_.Path() + "Help");
        std::ofstream(program_.Path() + kLogMarkerFileName).put('\n');
        OpenLog(program_.Path());
        dm_ = std::make_unique<TdmQuorvane>(program_.Path(),
                                            [] { return EncodeDate(2024, 3, 10) + 0.5; });
        dm_->DataModuleCreate();
        remoteOpt_ = std::make_unique<TdmRemoteOpt>(http_, program_.Path());
    }
    void TearDown() override {
        window_.reset();
        CloseLog();
    }

    // A new main window, as a start of the program makes it.
    TfrmQuorvane6& NewWindow() {
        window_.reset();
        window_ = std::make_unique<TfrmQuorvane6>(
            TFrameServices{*dm_, dialogs_, http_, *remoteOpt_, launcher_, app_, program_.Path()});
        window_->show();
        return *window_;
    }
    // A new window that has run its start sequence.
    TfrmQuorvane6& Started() {
        TfrmQuorvane6& w = NewWindow();
        w.tmStartTimer();
        return w;
    }
    // A window after a start that is not the first: no first-start questions.
    TfrmQuorvane6& StartedAgain() {
        dm_->SetOptBool("HasRun", true);
        dm_->SetOptBool("Upgrade", false);
        return Started();
    }

    std::vector<std::string> LogLines() const {
        std::ifstream in(program_.Path() + kLogFileName);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            // "hh:nn:ss.zzz: " before the text.
            lines.push_back(line.size() > 14 ? line.substr(14) : line);
        }
        return lines;
    }

    QTabWidget& pgMain() { return *window_->ui().pgMain; }

    ProgramFolder program_;
    qv::test::ScriptedDialogs dialogs_;
    THTTP http_{dialogs_, "Quorvane 6"};
    qv::test::RecordingLauncher launcher_;
    TdmApp app_;
    THelp help_;
    std::unique_ptr<TdmQuorvane> dm_;
    std::unique_ptr<TdmRemoteOpt> remoteOpt_;
    std::unique_ptr<TfrmQuorvane6> window_;
};

}  // namespace qvtest

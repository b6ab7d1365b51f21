#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/main_window.h"
#include "app/frame/quorvane_program.h"
#include "app/locations/locations_page.h"
#include "app/results/results_page.h"
#include "app/settings/options_page.h"
#include "app/settings/system_page.h"
#include "datastore/data_module.h"
#include "datastore/result_rows.h"
#include "platform/qtdialogs.h"
#include "services/log.h"
#include "services/registry_store.h"
#include "tests/support/database_fixture.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#include "ui_locations_page.h"
#include "ui_main_window.h"
#include "ui_options_page.h"
#include "ui_results_page.h"
#include "ui_system_page.h"
#include "web/http.h"
#include "web/remote_options.h"
#include "widgets/app_module.h"
#include "widgets/help.h"

namespace qvtest {

// Lets events run until Done holds; false after a generous safety limit
// rather than hanging.
inline bool WaitUntil(const std::function<bool()>& Done, int SafetyMs = 30000) {
    QDeadlineTimer safety(SafetyMs);
    while (!Done()) {
        if (safety.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A message as the program's dialog service shows it: the real modal box,
// pictured whole once it is open and then closed with its first button.
inline QImage BoxPicture(const qv::Message& Message) {
    QImage picture;
    QTimer::singleShot(0, [&picture] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            picture = box->grab().toImage();
            box->buttons().front()->click();
        }
    });
    qv::QtDialogService().show(Message);
    return picture;
}

// The main program as its entry composes it, over a fresh program folder
// (schema only, an empty option table, the help topics, logging on) with
// scripted dialogs, a launcher that starts nothing, a registry of its own
// (no earth viewer installed) and a fixed clock. No remote options file, so
// the upgrade check never finds anything to fetch.
class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::copy(std::string(QUORVANE_SOURCE_DIR) + "/widgets/help/topics",
                              folder_.Path() + "Help");
        std::ofstream(folder_.Path() + kLogMarkerFileName).put('\n');
        OpenLog(folder_.Path());
        SetCurrentUserRegistryFile(registry_.Path() / "registry.ini");
    }
    void TearDown() override {
        program_.reset();
        SetCurrentUserRegistryFile({});
        CloseLog();
    }

    // The parts the program is made with; change them before Program().
    TProgramParts& Parts() { return parts_; }

    // The running program, made at first use (its window not yet started).
    TQuorvaneProgram& Program() {
        if (!program_) {
            program_ = std::make_unique<TQuorvaneProgram>(parts_);
        }
        return *program_;
    }
    TdmQuorvane& dm() { return Program().dm(); }
    THTTP& http() { return Program().HTTP(); }
    TfrmQuorvane6& Window() { return Program().Form(); }

    // The program ends (without storing anything) and is made again over
    // the same folder, as at a new start.
    TfrmQuorvane6& NewWindow() {
        program_.reset();
        Program().Show();
        return Window();
    }
    // A new start that has run its start sequence; the program made but not
    // yet started is that start.
    TfrmQuorvane6& Started() {
        if (!program_ || Window().tmStart()->isActive() == false) {
            program_.reset();
        }
        Program().Show();
        Window().tmStartTimer();
        return Window();
    }
    // A start that is not the first: no first-start questions; what the
    // start asked (the missing viewer) is forgotten.
    TfrmQuorvane6& StartedAgain() {
        dm().SetOptBool("HasRun", true);
        dm().SetOptBool("Upgrade", false);
        TfrmQuorvane6& w = Started();
        dialogs_.clear();
        return w;
    }

    std::vector<std::string> LogLines() const {
        std::ifstream in(folder_.Path() + kLogFileName);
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

    QTabWidget& pgMain() { return *Window().ui().pgMain; }

    ProgramFolder folder_;
    TempFolder registry_;
    qv::test::ScriptedDialogs dialogs_;
    qv::test::RecordingLauncher launcher_;
    THelp help_;
    TProgramParts parts_ = [this] {
        TProgramParts parts(folder_.Path(), dialogs_, launcher_);
        parts.Now = [] { return EncodeDate(2024, 3, 10) + 0.5; };
        return parts;
    }();
    std::unique_ptr<TQuorvaneProgram> program_;
};

}  // namespace qvtest

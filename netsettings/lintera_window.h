#pragma once

#include <QWidget>

#include <memory>
#include <string>

#include "platform/table.h"
#include "web/http.h"
#include "web/remote_options.h"

namespace Ui {
class TfrmLintera;
}
namespace qv {
class Database;
class DialogService;
}  // namespace qv

// The name under which the main program holds its single-instance lock, and
// this program's own.
inline constexpr const char* kMainProgramLockName = "Quorvane6";
inline constexpr const char* kLinteraLockName = "Lintera";

inline constexpr const char* kCloseQuorvaneText = "Close Quorvane before running this utility.";
inline constexpr const char* kSettingsWorkedText = "These settings worked.";
inline constexpr const char* kSettingsFailedText = "These settings failed.";
// The test downloads from the maker's site; a build without one cannot test.
inline constexpr const char* kTestNotConfiguredText =
    "The test is not configured for this installation.";

// What the window works with.
struct TLinteraContext {
    qv::DialogService& Dialogs;
    // The module that the test download goes through.
    THTTP& HTTP;
    // The program folder, with its trailing separator: the database lies in
    // its "Data", "quorvane.txt" beside the programs.
    std::string AppDir;
    // The folder of the programs' single-instance locks.
    std::string LockFolder;
    TRemoteSites Sites = {};
    // The delivered database, from which the program's database is made when
    // the program folder has none yet; empty: none is made.
    std::string DeliveredDatabase = {};
};

// The window that edits the twelve connection settings kept in the main
// program's option table: reload, reset to the built-in defaults, test with
// one download, save, or leave.
class TfrmLintera : public QWidget {
  public:
    explicit TfrmLintera(TLinteraContext Context, QWidget* parent = nullptr);
    ~TfrmLintera() override;
    TfrmLintera(const TfrmLintera&) = delete;
    TfrmLintera& operator=(const TfrmLintera&) = delete;

    // Refuses (with a message) while the main program runs, which keeps the
    // database for itself; otherwise opens the database and loads the
    // stored settings. A database that cannot be opened is reported, and
    // the settings can then be tested but not saved.
    void FormCreate();
    // The program must end without showing the window.
    bool Refused() const { return Refused_; }
    bool DatabaseOpen() const { return DB_ != nullptr; }

    void btnReloadClick();
    void btnResetClick();
    void btnTestClick();
    void btnOKClick();
    void btnCancelClick();

    // The option table's value of Key (matched without regard to case);
    // Default when there is no such row.
    std::string ReadOpt(const std::string& Key, const std::string& Default);
    // Updates the row of Key (matched without regard to case) or appends one.
    void WriteOpt(const std::string& Key, const std::string& Value);

  private:
    void OpenDatabase();

    std::unique_ptr<Ui::TfrmLintera> ui_;
    TLinteraContext Context_;
    // Its connection settings are the built-in defaults; it sends nothing.
    THTTP HTTPTest_;
    std::unique_ptr<qv::Database> DB_;
    qv::Table tblOpt{"tblOpt"};
    bool Refused_ = false;
};

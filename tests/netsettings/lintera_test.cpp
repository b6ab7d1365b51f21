// The network-settings window: its settings against a database of its own,
// its test download against the loopback https server, scripted answers in
// place of message boxes; and two copies of the real program.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "datastore/data_module.h"
#include "netsettings/lintera_window.h"
#include "platform/dialogs.h"
#include "platform/sqlite_db.h"
#include "tests/support/database_fixture.h"
#include "tests/support/file_io.h"
#include "tests/support/lock_holder.h"
#include "tests/support/loopback_https_server.h"
#include "tests/support/program_copies.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using qv::test::CannedResponse;
using qv::test::readFile;
using qv::test::writeFile;
using Rows = std::vector<std::pair<std::string, std::string>>;

// The twelve keys in the window's order, with the built-in defaults.
const Rows kDefaults = {
    {"HTTPProxy", ""},         {"HTTPProxyPort", "80"},      {"HTTPProxyUserName", ""},
    {"HTTPProxyPassword", ""}, {"HTTPProxyConnection", ""},  {"HTTPUsername", ""},
    {"HTTPPassword", ""},      {"HTTPLocalAddr", "0.0.0.0"}, {"HTTPSocksServer", ""},
    {"HTTPSocksPort", ""},     {"HTTPSocksUsercode", ""},    {"HTTPSocksPassword", ""},
};

// The FileID line must match this text exactly, and the tests compare the saved file with this
// string byte for byte, so the CRLF endings count too. The failing 401, 407 and 404 answers also
// send this body, so in those cases the status alone has to make the window reject the file.
const std::string kRemoteFile = "FileID=Quorvane upgrade info\r\nVMR=6.2.0\r\nGESHA256=0123\r\n";

// The rows of the option table in record order (the window must be gone:
// it holds the database exclusively).
Rows optionRows(const qvtest::ProgramFolder& folder) {
    const auto db = qv::Database::Open(folder.DatabaseFile());
    // Ordering by rowid gives insertion order. A key the window updates in place therefore keeps
    // its original position, and keys it adds come after the stored ones.
    qv::Statement s(*db, "SELECT \"Key\", \"Val\" FROM \"tblOpt\" ORDER BY rowid");
    Rows rows;
    while (s.Step()) {
        rows.emplace_back(s.ColumnText(0), s.ColumnText(1));
    }
    return rows;
}

// Inserts the rows in the order given, so optionRows returns them in that same order until the
// window changes the table.
void storeRows(const qvtest::ProgramFolder& folder, const Rows& rows) {
    const auto db = qv::Database::Open(folder.DatabaseFile());
    for (const auto& [key, value] : rows) {
        qv::Statement s(*db, "INSERT INTO \"tblOpt\" (\"Key\", \"Val\") VALUES (?, ?)");
        s.Bind(1, key);
        s.Bind(2, value);
        s.Run();
    }
}

// A control of the window by its object name.
template <class T = QLineEdit>
T* child(const QWidget& form, const char* name) {
    T* const control = form.findChild<T*>(name);
    // Throwing instead of returning null makes a renamed or missing control fail the test with its
    // name, rather than crash on a null dereference.
    if (control == nullptr) {
        throw std::runtime_error(std::string("no control ") + name);
    }
    return control;
}

QPushButton* button(const QWidget& form, const char* name) {
    // Shorthand for the button lookups, since child defaults to QLineEdit.
    return child<QPushButton>(form, name);
}

QString labState(const QWidget& form) {
    // Reads the window's verdict label: "?" before any test, then the worked, failed or
    // not-configured text.
    return child<QLabel>(form, "labState")->text();
}

std::vector<std::string> editTexts(const QWidget& form) {
    std::vector<std::string> texts;
    // The edit names follow the key order of kDefaults, so editTexts can be compared with
    // valuesOf(kDefaults) element by element. Reordering either list breaks every such comparison.
    for (const char* name :
         {"edProxy", "edProxyPort", "edProxyUsr", "edProxyPw", "edProxyKeepAlive", "edUsr", "edPw",
          "edAddr", "edServer", "edSocksPort", "edSocksUsr", "edSocksPw"}) {
        texts.push_back(child(form, name)->text().toStdString());
    }
    return texts;
}

// Clicks a button that closes the shown window, then lets the window go
// (which releases the database).
void closeWith(std::unique_ptr<TfrmLintera>& form, const char* name) {
    // The window is shown first because isVisible() is false for a window that was never shown.
    // Without this, the check after the click would pass even if the button did not close
    // anything.
    form->show();
    button(*form, name)->click();
    EXPECT_FALSE(form->isVisible()) << name;
    // Destroying the window releases its exclusive hold on the database, so optionRows can open it
    // afterwards.
    form.reset();
}

std::vector<std::string> valuesOf(const Rows& rows) {
    // Keeps only the values, in row order, to match what editTexts returns.
    std::vector<std::string> values;
    for (const auto& row : rows) {
        values.push_back(row.second);
    }
    return values;
}

class Lintera : public ::testing::Test {
  protected:
    Lintera() : http(dialogs, "Lintera") {
        // The five-second connect and stall limits keep a failing loopback request from holding up
        // the test for long.
        THTTPLimits limits;
        limits.ConnectTimeout = 5s;
        limits.StallTime = 5s;
        http.SetLimits(limits);
        // The loopback https server's own CA file, so its certificate is accepted.
        http.SetCAFile(qv::test::LoopbackHttpsServer::caFile());
    }

    std::unique_ptr<TfrmLintera> open() {
        auto form = std::make_unique<TfrmLintera>(TLinteraContext{.Dialogs = dialogs,
                                                                  .HTTP = http,
                                                                  .AppDir = folder.Path(),
                                                                  .LockFolder = locks.Path(),
                                                                  .Sites = {.Maker = maker}});
        // The tests read Refused(), DatabaseOpen() and the edits straight after open(). Running
        // FormCreate here settles them, with the same startup steps for every test.
        form->FormCreate();
        return form;
    }

    // Path() is joined without a separator, so it is taken to end with one.
    std::string optionsFile() const { return folder.Path() + "quorvane.txt"; }

    qvtest::ProgramFolder folder;
    qvtest::TempFolder locks;
    qv::test::ScriptedDialogs dialogs;
    THTTP http;
    // Empty by default, so Lintera tests have no maker's site unless they set one. LinteraTest
    // points it at its https server.
    std::string maker;
};

TEST_F(Lintera, RefusesWhileTheMainProgramRunsWithoutOpeningTheDatabase) {
    // The main program: another process that holds its lock.
    qv::test::LockHolder quorvane(locks.Path().string(), "Quorvane6");
    ASSERT_TRUE(quorvane.Taken());
    const auto form = open();
    // The lock is checked before the database is opened, so a refused window leaves the database
    // untouched.
    EXPECT_TRUE(form->Refused());
    EXPECT_FALSE(form->DatabaseOpen());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0],
              (qv::Message{.text = "Close Quorvane before running this utility.",
                           .caption = "Lintera",
                           .icon = qv::MessageIcon::Stop,
                           .buttons = qv::MessageButtons::Ok,
                           .topmost = true,
                           .kind = std::nullopt}));

    // Once it has ended, the utility runs.
    quorvane.Kill();
    // Clears the first run's message, so the second open must show none of its own.
    dialogs.clear();
    const auto second = open();
    EXPECT_FALSE(second->Refused());
    EXPECT_TRUE(second->DatabaseOpen());
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Lintera, ReloadWithoutStoredKeysShowsTheDefaultsAndSaveCreatesTwelveRows) {
    auto form = open();
    ASSERT_TRUE(form->DatabaseOpen());
    EXPECT_EQ(editTexts(*form), valuesOf(kDefaults));
    for (const char* pw : {"edProxyPw", "edPw", "edSocksPw"}) {
        EXPECT_EQ(child(*form, pw)->echoMode(), QLineEdit::Password) << pw;
    }
    // No test has run yet, so the state label still shows its placeholder.
    EXPECT_EQ(labState(*form), "?");
    closeWith(form, "btnOK");
    // With no keys stored, OK writes all twelve keys with their default values, in the window's
    // order.
    EXPECT_EQ(optionRows(folder), kDefaults);
}

TEST_F(Lintera, SavingStoresTextsAsTypedAndUpdatesAKeyStoredInAnotherCase) {
    // One stored key differs from its window name only in case. An unrelated key checks that
    // saving leaves other rows alone.
    storeRows(folder, {{"httpproxy", "old.example"}, {"MapDir", "/home"}});
    auto form = open();
    EXPECT_EQ(child(*form, "edProxy")->text(), "old.example");
    child(*form, "edProxy")->setText("proxy.example");
    child(*form, "edPw")->setText(" secret with blanks ");
    button(*form, "btnOK")->click();
    form.reset();

    // Expected result: the lower-case row is updated in place and keeps its case and position, and
    // MapDir stays as it was. The other eleven keys are appended in window order. The password
    // keeps its leading and trailing blanks, so no trimming happens.
    Rows expected = {{"httpproxy", "proxy.example"}, {"MapDir", "/home"}};
    for (const auto& row : kDefaults) {
        if (row.first != "HTTPProxy") {
            expected.push_back(row.first == "HTTPPassword" ? std::pair<std::string, std::string>(
                                                                 row.first, " secret with blanks ")
                                                           : row);
        }
    }
    EXPECT_EQ(optionRows(folder), expected);
}

TEST_F(Lintera, ResetThenCancelLeavesTheTableUnchanged) {
    Rows stored;
    for (const auto& [key, value] : kDefaults) {
        stored.emplace_back(key, "stored " + key);
    }
    storeRows(folder, stored);
    auto form = open();
    EXPECT_EQ(editTexts(*form), valuesOf(stored));
    // Reset only fills the edits with the defaults. Reload reads the stored rows again. Cancel
    // after a second Reset must write nothing.
    button(*form, "btnReset")->click();
    EXPECT_EQ(editTexts(*form), valuesOf(kDefaults));
    button(*form, "btnReload")->click();
    EXPECT_EQ(editTexts(*form), valuesOf(stored));
    button(*form, "btnReset")->click();
    closeWith(form, "btnCancel");
    EXPECT_EQ(optionRows(folder), stored);
}

TEST_F(Lintera, ASaveThatFailsMidwayStoresNothingAndSaysWhy) {
    {
        const auto db = qv::Database::Open(folder.DatabaseFile());
        // HTTPSocksPort is the tenth key, so nine inserts come before the one that aborts. The
        // test still expects an empty table, so the save has to be all or nothing.
        db->ExecuteScript(
            "CREATE TRIGGER refuse BEFORE INSERT ON tblOpt WHEN NEW.Key = 'HTTPSocksPort' "
            "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;");
    }
    auto form = open();
    form->show();
    button(*form, "btnOK")->click();
    // A failed save keeps the window open, and the message carries the database's own error text.
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, qv::MessageKind::Error);
    EXPECT_NE(dialogs.shown()[0].text.find("the disk is full"), std::string::npos);
    form.reset();
    EXPECT_TRUE(optionRows(folder).empty());
}

TEST_F(Lintera, ADatabaseThatCannotBeOpenedIsReportedAndNothingCanBeSaved) {
    {
        // Another program holds the database.
        const auto holder = qv::Database::Open(folder.DatabaseFile());
        // A second connection held open makes the window's opening fail. The window falls back to
        // the defaults and disables OK and Reload.
        auto form = open();
        EXPECT_FALSE(form->DatabaseOpen());
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].kind, qv::MessageKind::Error);
        EXPECT_NE(dialogs.shown()[0].text.find("cannot be saved"), std::string::npos);
        EXPECT_FALSE(button(*form, "btnOK")->isEnabled());
        EXPECT_FALSE(button(*form, "btnReload")->isEnabled());
        EXPECT_EQ(editTexts(*form), valuesOf(kDefaults));
        child(*form, "edProxy")->setText("typed.example");
        // Calls the handler directly, past the disabled button, to check that the handler itself
        // writes nothing.
        form->btnOKClick();
    }
    // The holder is gone by now, so this read reaches the table and finds it still empty.
    EXPECT_TRUE(optionRows(folder).empty());
}

TEST_F(Lintera, AFreshProgramFolderGetsItsDatabaseFromTheDeliveredOne) {
    // Settings saved before the main program's first start go into the
    // database that it will use.
    qvtest::TempFolder fresh;
    // AppDir is expected to end with a separator, as the other paths here do.
    const std::string appDir = fresh.Path().string() + "/";
    {
        TfrmLintera form(TLinteraContext{.Dialogs = dialogs,
                                         .HTTP = http,
                                         .AppDir = appDir,
                                         .LockFolder = locks.Path(),
                                         .Sites = {.Maker = maker},
                                         .DeliveredDatabase = QUORVANE_DELIVERED_DATABASE});
        form.FormCreate();
        ASSERT_TRUE(form.DatabaseOpen());
        EXPECT_TRUE(dialogs.shown().empty());
        child(form, "edProxy")->setText("proxy.example");
        form.btnOKClick();
    }
    // The data module opens the same folder only after the window is destroyed, so the two never
    // hold the database at once.
    TdmQuorvane dm(appDir);
    dm.DataModuleCreate();
    EXPECT_EQ(dm.GetOpt("HTTPProxy", ""), "proxy.example");
    // More than fifty state rows show that the delivered contents came along, not just an empty
    // schema.
    EXPECT_GT(dm.tblStates.RecordCount(), 50) << "the delivered rows";
}

class LinteraTest : public Lintera {
  protected:
    // server is constructed before this body runs, so its url is valid when it is stored in maker.
    LinteraTest() { maker = server.url(""); }
    qv::test::LoopbackHttpsServer server;
};

TEST_F(LinteraTest, AWorkingTestReplacesTheRemoteOptionsFileAndSavesNothing) {
    server.route("/quorvane.txt", CannedResponse::ok(kRemoteFile, "text/plain"));
    // An older file with a different VMR line, so a replacement by the web copy is visible.
    writeFile(optionsFile(), "FileID=Quorvane upgrade info\r\nVMR=6.0.0\r\n");
    auto form = open();
    child(*form, "edUsr")->setText("angler");
    button(*form, "btnTest")->click();
    EXPECT_EQ(labState(*form), "These settings worked.");
    EXPECT_EQ(readFile(optionsFile()), kRemoteFile);
    // The settings reached the HTTP module for this run only.
    EXPECT_EQ(http.Username(), "angler");
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_TRUE(dialogs.shown().empty());
    form.reset();
    EXPECT_TRUE(optionRows(folder).empty());
    // Only the options file is in the folder, with no temporary or partial download left next to
    // it.
    EXPECT_EQ(QDir(QString::fromStdString(folder.Path())).entryList(QDir::Files),
              QStringList{"quorvane.txt"});
}

// Answers that are no good remote-options file.
struct FailingAnswer {
    const char* name;
    int status;
    std::string body;
};

class FailedTest : public LinteraTest, public ::testing::WithParamInterface<FailingAnswer> {};

TEST_P(FailedTest, KeepsTheRemoteOptionsFileAndSaysSo) {
    // The 401, 407 and 404 answers carry a valid body, so the status alone must make the window
    // reject them. The two 200 answers must be rejected by their content: one is a login page, and
    // in the other the FileID differs from the expected text only in the case of its first letter.
    server.route("/quorvane.txt", CannedResponse::withStatus(GetParam().status, GetParam().body));
    const std::string old = "FileID=Quorvane upgrade info\r\nVMR=6.0.0\r\n";
    writeFile(optionsFile(), old);
    const auto form = open();
    button(*form, "btnTest")->click();
    EXPECT_EQ(labState(*form), "These settings failed.");
    EXPECT_EQ(readFile(optionsFile()), old);
    EXPECT_EQ(server.requestCount(), 1u);
    // A failed test changes the label only and shows no message box.
    EXPECT_TRUE(dialogs.shown().empty());  // silent
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FailedTest,
    ::testing::Values(FailingAnswer{"Unauthorized", 401, kRemoteFile},
                      FailingAnswer{"ProxyAuthenticationRequired", 407, kRemoteFile},
                      FailingAnswer{"NotFound", 404, kRemoteFile},
                      FailingAnswer{"LoginPage", 200, "<html>Please log in</html>"},
                      FailingAnswer{"WrongFileID", 200, "FileID=quorvane upgrade info\r\n"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(Lintera, AnAnswerOverPlainHttpIsNoGoodTest) {
    qv::test::LoopbackHttpServer plain;
    plain.route("/quorvane.txt", CannedResponse::ok(kRemoteFile, "text/plain"));
    maker = plain.url("");
    const auto form = open();
    button(*form, "btnTest")->click();
    EXPECT_EQ(labState(*form), "These settings failed.");
    EXPECT_EQ(readFile(optionsFile()), "<missing>");
    // No request arrives at all, so plain http is refused before any connection is made, and no
    // options file is created.
    EXPECT_EQ(plain.requestCount(), 0u);
}

// A maker's site the build was not given leaves nothing to test against: no
// request through the proxy typed in, and no verdict on the settings.
TEST_F(Lintera, WithoutAMakersSiteTheTestIsNotConfigured) {
    qv::test::LoopbackHttpServer proxy;
    // In proxy mode the server counts every request passed through it. It is typed into the
    // window's proxy fields below, so any attempt to reach a site would be seen.
    proxy.setProxyMode();
    const std::string old = "FileID=Quorvane upgrade info\r\nVMR=6.0.0\r\n";
    writeFile(optionsFile(), old);
    // An empty site and an address under a reserved example domain must both count as not
    // configured.
    for (const std::string site : {"", "https://www.velmora.example"}) {
        maker = site;
        const auto form = open();
        child(*form, "edProxy")->setText(QString::fromStdString(proxy.address()));
        child(*form, "edProxyPort")->setText(QString::number(proxy.port()));
        button(*form, "btnTest")->click();
        EXPECT_EQ(labState(*form).toStdString(), kTestNotConfiguredText) << site;
        // The screenshot is taken for the empty site only, so there is one artifact file.
        if (site.empty()) {
            form->show();
            QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
            EXPECT_TRUE(form->grab().save(QUORVANE_ARTIFACTS_DIR "/lintera_not_configured.png"));
        }
    }
    EXPECT_EQ(proxy.requestCount(), 0u);
    EXPECT_EQ(readFile(optionsFile()), old);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Lintera, WindowScreenshot) {
    storeRows(folder, {{"HTTPProxy", "proxy.example.org"}, {"HTTPProxyPassword", "hidden"}});
    const auto form = open();
    // The label is set directly, so the screenshot shows a verdict without any network access.
    child<QLabel>(*form, "labState")->setText("These settings worked.");
    form->show();
    const QImage image = form->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 250);
    // The password is drawn masked, never as its text.
    EXPECT_NE(child(*form, "edProxyPw")->displayText(), "hidden");
    QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
    EXPECT_TRUE(image.save(QUORVANE_ARTIFACTS_DIR "/lintera.png"));
}

// Two copies of the real program.
TEST_F(Lintera, ASecondCopyEndsAtOnce) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These variables point the real program at this test's folder and locks, and the offscreen
    // platform lets it start without a display.
    env.insert("QUORVANE_PROGRAM_FOLDER", QString::fromStdString(folder.Path()));
    env.insert("QUORVANE_LOCK_FOLDER", QString::fromStdString(locks.Path().string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    qv::test::ExpectASecondCopyEndsAtOnce(QUORVANE_LINTERA_PROGRAM, env, locks.Path().string(),
                                          "Lintera");
}

TEST_F(Lintera, WithoutADesktopItSaysSoPlainlyAndTouchesNothing) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVANE_PROGRAM_FOLDER", QString::fromStdString(folder.Path()));
    env.insert("QUORVANE_LOCK_FOLDER", QString::fromStdString(locks.Path().string()));
    // The database is read byte for byte before and after the run, to show the program did not
    // write to it.
    const std::string before = qv::test::readFile(folder.DatabaseFile());
    qv::test::ExpectWithoutADesktopItSaysSo(QUORVANE_LINTERA_PROGRAM, env, "Lintera");
    EXPECT_TRUE(qv::test::readFile(folder.DatabaseFile()) == before);
    // No journal file is left beside the database, so no write transaction was started.
    EXPECT_FALSE(std::filesystem::exists(folder.DatabaseFile() + "-journal"));
}

}  // namespace

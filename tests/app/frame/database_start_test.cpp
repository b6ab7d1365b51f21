// The program's start over its database: made from the delivered one when
// there is none, and one message (then the end) when it cannot be opened.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <QDir>
#include <QImage>
#include <QMessageBox>

#include "app/frame/database_start.h"
#include "datastore/data_module.h"
#include "datastore/program_database.h"
#include "platform/sqlite_db.h"
#include "tests/support/database_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"

namespace {

std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(DatabaseStart, AFreshProgramFolderGetsTheDeliveredDatabase) {
    qvtest::TempFolder folder;
    qv::test::ScriptedDialogs dialogs;
    const auto dm = StartDataModule(folder.Path().string(), QUORVANE_DELIVERED_DATABASE, dialogs);
    ASSERT_NE(dm, nullptr);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_GT(dm->tblStates.RecordCount(), 50);
}

struct FailureCase {
    const char* name;
    // Spoils the program's database (or the delivered one's path).
    std::function<void(const std::string& File, std::string& Delivered)> spoil;
    const char* problem;  // in the error's own text
    const char* advice;   // what the user is told to do
};

class DatabaseFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DatabaseFailure, GivesOneMessageSayingWhatToDoAndLeavesTheFileAlone) {
    qvtest::TempFolder folder;
    const std::string file = qvtest::CopyDeliveredDatabase(folder.Path());
    std::string delivered = QUORVANE_DELIVERED_DATABASE;
    // A holder that keeps the file open for the whole test, where a case needs one.
    std::unique_ptr<TdmQuorvane> holder;
    if (std::string(GetParam().name) == "in use") {
        holder = std::make_unique<TdmQuorvane>(folder.Path().string());
        holder->DataModuleCreate();
    } else {
        GetParam().spoil(file, delivered);
    }
    const std::string before = Bytes(file);

    qv::test::ScriptedDialogs dialogs;
    const auto dm = StartDataModule(folder.Path().string(), delivered, dialogs);
    EXPECT_EQ(dm, nullptr);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const qv::Message& message = dialogs.shown()[0];
    EXPECT_EQ(message.kind, qv::MessageKind::Error);
    EXPECT_THAT(message.text, ::testing::StartsWith("Quorvane cannot open its database"));
    EXPECT_THAT(message.text, ::testing::HasSubstr(GetParam().problem));
    EXPECT_THAT(message.text, ::testing::HasSubstr(GetParam().advice));
    EXPECT_EQ(Bytes(file), before);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, DatabaseFailure,
    ::testing::Values(FailureCase{"in use", {}, "in use by another program", "Close Lintera"},
                      FailureCase{"damaged",
                                  [](const std::string& File, std::string&) {
                                      std::ofstream(File, std::ios::binary | std::ios::trunc)
                                          << "SQLite format 3" << std::string(4000, '\x7f');
                                  },
                                  "is damaged", "Restore it from a backup"},
                      FailureCase{"newer",
                                  [](const std::string& File, std::string&) {
                                      qv::Database::Open(File)->ExecuteScript(
                                          "PRAGMA user_version = " +
                                          std::to_string(kSchemaVersion + 1));
                                  },
                                  "newer version", "Use the newer version"},
                      FailureCase{"a table missing",
                                  [](const std::string& File, std::string&) {
                                      qv::Database::Open(File)->ExecuteScript("DROP TABLE tblMaps");
                                  },
                                  "has no table \"tblMaps\"", "Put Quorvane's own database"},
                      FailureCase{"another programs database",
                                  [](const std::string& File, std::string&) {
                                      std::filesystem::remove(File);
                                      qv::Database::Create(File)->ExecuteScript(
                                          "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT)");
                                  },
                                  "is not a Quorvane database", "Put Quorvane's own database"},
                      FailureCase{"nothing to make it from",
                                  [](const std::string& File, std::string& Delivered) {
                                      std::filesystem::remove(File);
                                      Delivered += ".gone";
                                  },
                                  "cannot be read", "build or install Quorvane again"}),
    [](const ::testing::TestParamInfo<FailureCase>& Case) {
        std::string name = Case.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(DatabaseStart, AnEarlierDatabaseThatCannotBeCarriedOverStopsTheStartWithOneMessage) {
    qvtest::TempFolder folder;
    const std::string earlier = qvtest::CopyDeliveredDatabase(folder.Path() / "build");
    std::ofstream(earlier, std::ios::binary | std::ios::trunc)
        << "SQLite format 3" << std::string(4000, '\x7f');
    qv::test::ScriptedDialogs dialogs;
    EXPECT_EQ(CarryOverEarlierDatabase((folder.Path() / "user").string(),
                                       (folder.Path() / "build").string(), dialogs),
              std::nullopt);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_THAT(dialogs.shown()[0].text,
                ::testing::StartsWith("Quorvane cannot open its database"));
    EXPECT_THAT(dialogs.shown()[0].text, ::testing::HasSubstr(earlier));
    EXPECT_THAT(dialogs.shown()[0].text, ::testing::HasSubstr("Restore it from a backup"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "user" / "Data" / "Quorvane.db"));
    EXPECT_TRUE(std::filesystem::exists(earlier));
}

TEST(DatabaseStart, TheMessageFitsTheScreen) {
    // The box as the program's dialog service makes it, for the longest case.
    qvtest::TempFolder folder;
    const std::string file = qvtest::CopyDeliveredDatabase(folder.Path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "damaged" << std::string(5000, '?');
    qv::test::ScriptedDialogs dialogs;
    ASSERT_EQ(StartDataModule(folder.Path().string(), QUORVANE_DELIVERED_DATABASE, dialogs),
              nullptr);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    QMessageBox box(QMessageBox::Critical, "Error",
                    QString::fromStdString(dialogs.shown()[0].text).replace("\r\n", "\n"),
                    QMessageBox::Ok);
    box.show();
    const QImage shot = box.grab().toImage();
    QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
    EXPECT_TRUE(shot.save(QUORVANE_ARTIFACTS_DIR "/database_cannot_be_opened.png"));
    EXPECT_LE(shot.width(), 1280);
    EXPECT_LE(shot.height(), 900);
}

}  // namespace

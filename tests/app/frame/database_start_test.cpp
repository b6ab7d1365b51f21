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
#include "app/frame/quorvane_program.h"
#include "datastore/data_module.h"
#include "datastore/program_database.h"
#include "frame_fixture.h"
#include "platform/sqlite_db.h"
#include "services/log.h"
#include "tests/support/database_fixture.h"
#include "tests/support/recording_launcher.h"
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

// Overwrites the start of the cell pointers of a few pages of the tables'
// indexes: the file opens, and the check of its pages finds many faults.
void DamageSeveralPages(const std::string& File) {
    std::fstream io(File, std::ios::binary | std::ios::in | std::ios::out);
    for (int page = 9; page <= 12; ++page) {
        io.seekp((page - 1) * 4096 + 12);
        io.write(std::string(40, '\xFF').data(), 40);
    }
}

// Runs Sql on File with the trigger Trigger dropped for it and made again
// afterwards: rows that the database would refuse, as a tool that ignores
// its references writes them.
void WithoutTrigger(const std::string& File, const std::string& Trigger, const std::string& Sql) {
    auto db = qv::Database::Open(File);
    qv::Statement made(*db, "SELECT sql FROM sqlite_schema WHERE type = 'trigger' AND name = ?1");
    made.Bind(1, qv::Value{Trigger});
    ASSERT_TRUE(made.Step()) << Trigger;
    const std::string definition = made.ColumnText(0);
    made.Reset();
    db->ExecuteScript("DROP TRIGGER " + qv::QuoteIdentifier(Trigger) + ";\n" + Sql + ";\n" +
                      definition + ";");
}

// The program as its entry composes it, over a program folder whose
// database a case has spoiled; logging is off, as a user has it.
class SpoiledDatabase : public ::testing::Test {
  protected:
    void SetUp() override {
        file_ = qvtest::CopyDeliveredDatabase(folder_.Path());
        OpenLog(Folder());
    }
    void TearDown() override { CloseLog(); }
    std::string Folder() const { return folder_.Path().string() + "/"; }

    // Starts the program; it must end before any window with one message,
    // which is returned.
    qv::Message Start(const std::string& Delivered = QUORVANE_DELIVERED_DATABASE) {
        qv::test::ScriptedDialogs dialogs;
        qv::test::RecordingLauncher launcher;
        TProgramParts parts(Folder(), dialogs, launcher);
        parts.DeliveredDatabase = Delivered;
        EXPECT_FALSE(TQuorvaneProgram(parts).Created());
        EXPECT_EQ(dialogs.shown().size(), 1u);
        return dialogs.shown().empty() ? qv::Message{} : dialogs.shown()[0];
    }
    std::string Log() const { return Bytes(Folder() + kLogFileName); }

    qvtest::TempFolder folder_;
    std::string file_;
};

struct FailureCase {
    const char* name;
    // Spoils the program's database (or the delivered one's path).
    std::function<void(const std::string& File, std::string& Delivered)> spoil;
    const char* problem;  // the cause, in the error's own text
    const char* advice;   // what was kept and what the user is told to do
};

class DatabaseFailure : public SpoiledDatabase,
                        public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DatabaseFailure, GivesOneShortMessageSayingWhatToDoAndLeavesTheFileAlone) {
    std::string delivered = QUORVANE_DELIVERED_DATABASE;
    // A holder that keeps the file open for the whole test, where a case needs one.
    std::unique_ptr<TdmQuorvane> holder;
    if (std::string(GetParam().name) == "in use") {
        holder = std::make_unique<TdmQuorvane>(Folder());
        holder->DataModuleCreate();
    } else {
        GetParam().spoil(file_, delivered);
    }
    const bool folder = std::filesystem::is_directory(file_);
    const std::string before = Bytes(file_);

    const qv::Message message = Start(delivered);
    EXPECT_EQ(message.kind, qv::MessageKind::Error);
    EXPECT_THAT(message.text, ::testing::StartsWith("Quorvane cannot open its database"));
    EXPECT_THAT(message.text, ::testing::HasSubstr(GetParam().problem));
    EXPECT_THAT(message.text, ::testing::HasSubstr(GetParam().advice));
    // The cause, the file's fate and the advice: a few lines, whole within
    // the window's 780 x 580.
    EXPECT_LE(std::count(message.text.begin(), message.text.end(), '\n'), 4) << message.text;
    const QImage box = qvtest::BoxPicture(message);
    std::string name = GetParam().name;
    std::replace(name.begin(), name.end(), ' ', '_');
    QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
    EXPECT_TRUE(
        box.save(QString::fromStdString(QUORVANE_ARTIFACTS_DIR "/database_" + name + ".png")));
    EXPECT_LE(box.width(), 780) << "wider than the window";
    EXPECT_LE(box.height(), 580 / 2);

    EXPECT_EQ(std::filesystem::is_directory(file_), folder);
    EXPECT_TRUE(Bytes(file_) == before) << "the file was changed";
    holder.reset();
    EXPECT_FALSE(std::filesystem::exists(file_ + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, DatabaseFailure,
    ::testing::Values(
        FailureCase{"in use", {}, "in use by another program", "Close Lintera"},
        FailureCase{"damaged",
                    [](const std::string& File, std::string&) {
                        std::ofstream(File, std::ios::binary | std::ios::trunc)
                            << "SQLite format 3" << std::string(4000, '\x7f');
                    },
                    "is damaged", "Quorvane has not changed the file. Restore it from a backup"},
        FailureCase{"several damaged pages",
                    [](const std::string& File, std::string&) { DamageSeveralPages(File); },
                    "is damaged: the check of its pages found ",
                    "Quorvane has not changed the file. Restore it from a backup"},
        FailureCase{"newer",
                    [](const std::string& File, std::string&) {
                        qv::Database::Open(File)->ExecuteScript("PRAGMA user_version = " +
                                                                std::to_string(kSchemaVersion + 1));
                    },
                    "newer version", "Use the newer version"},
        FailureCase{"a failed upgrade",
                    [](const std::string& File, std::string&) {
                        // Version 1 by its number, yet already holding the
                        // references that the upgrade adds.
                        qv::Database::Open(File)->ExecuteScript("PRAGMA user_version = 1");
                    },
                    "could not be brought up to date from version 1 to version 3",
                    "Quorvane has left the file as it was, so the earlier version of Quorvane "
                    "can still use it."},
        FailureCase{"a table missing",
                    [](const std::string& File, std::string&) {
                        qv::Database::Open(File)->ExecuteScript("DROP TABLE tblMaps");
                    },
                    "has no table \"tblMaps\"", "Put Quorvane's own database"},
        FailureCase{"an index missing",
                    [](const std::string& File, std::string&) {
                        qv::Database::Open(File)->ExecuteScript("DROP INDEX \"tblResults.IdxDLC\"");
                    },
                    "is damaged: its schema lacks the index \"tblResults.IdxDLC\".",
                    "Quorvane has not changed the file. Restore it from a backup"},
        FailureCase{"a trigger missing",
                    [](const std::string& File, std::string&) {
                        qv::Database::Open(File)->ExecuteScript(
                            "DROP TRIGGER \"tblLocations.delete references\"");
                    },
                    "is damaged: its schema lacks the trigger \"tblLocations.delete references\".",
                    "Quorvane has not changed the file. Restore it from a backup"},
        FailureCase{"a column missing",
                    [](const std::string& File, std::string&) {
                        qv::Database::Open(File)->ExecuteScript(
                            "ALTER TABLE \"tblLocations\" DROP COLUMN \"Offset\"");
                    },
                    "is damaged: its schema lacks the column \"Offset\" of \"tblLocations\".",
                    "Quorvane has not changed the file. Restore it from a backup"},
        FailureCase{"several parts missing",
                    [](const std::string& File, std::string&) {
                        qv::Database::Open(File)->ExecuteScript(
                            "DROP INDEX \"tblResults.IdxDLC\"; DROP INDEX \"tblResults.IdxCLD\"; "
                            "DROP INDEX \"tblWeather.IdxLocDate\"; "
                            "DROP TRIGGER \"tblMaps.delete references\"");
                    },
                    "is damaged: its schema lacks the index \"tblResults.IdxCLD\", the index "
                    "\"tblResults.IdxDLC\", the index \"tblWeather.IdxLocDate\" and 1 more. They "
                    "are listed in",
                    "Quorvane has not changed the file. Restore it from a backup"},
        FailureCase{"a result of no place",
                    [](const std::string& File, std::string&) {
                        WithoutTrigger(File, "tblResults.insert references",
                                       "INSERT INTO \"tblResults\" (\"IDLocation\", \"Date\") "
                                       "VALUES (4242, 45000)");
                    },
                    "is damaged: 1 stored day names a location that is not stored.",
                    "Quorvane has not changed the file. Restore it from a backup"},
        FailureCase{"rows of two kinds naming nothing",
                    [](const std::string& File, std::string&) {
                        WithoutTrigger(File, "tblLocations.insert references",
                                       "INSERT INTO \"tblLocations\" (\"Name\", \"IDState\") "
                                       "VALUES ('Lost Lake', 9999), ('Gone Pond', 9998)");
                        WithoutTrigger(File, "tblResults.insert references",
                                       "INSERT INTO \"tblResults\" (\"IDLocation\", \"Date\") "
                                       "VALUES (4242, 45000)");
                    },
                    "is damaged: 3 of its rows name rows that are not stored: 2 locations (a "
                    "state or country) and 1 stored day (a location).",
                    "Quorvane has not changed the file. Restore it from a backup"},
        FailureCase{"another programs database",
                    [](const std::string& File, std::string&) {
                        std::filesystem::remove(File);
                        qv::Database::Create(File)->ExecuteScript(
                            "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT)");
                    },
                    "is not a Quorvane database", "Put Quorvane's own database"},
        FailureCase{"a folder in its place",
                    [](const std::string& File, std::string&) {
                        std::filesystem::remove(File);
                        std::filesystem::create_directory(File);
                    },
                    "Quorvane.db\" is a folder, not a database file.",
                    "Quorvane has not changed it. Rename it or move it away"},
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

TEST_F(SpoiledDatabase, EveryFaultOfADamagedFileIsInTheLogWhereTheMessageSendsTheUser) {
    DamageSeveralPages(file_);
    const qv::Message message = Start();
    // Logging is off: still the log lists every fault, and only the failure.
    const std::string log = Log();
    const std::string listed = "They are listed in \"" + Folder() + kLogFileName + "\".";
    EXPECT_THAT(message.text, ::testing::HasSubstr(listed));
    EXPECT_THAT(log, ::testing::HasSubstr("The database cannot be opened: The database file \"" +
                                          file_ + "\" is damaged"));
    const std::size_t found = message.text.find("found ");
    ASSERT_NE(found, std::string::npos) << message.text;
    const int faults = std::stoi(message.text.substr(found + 6));
    EXPECT_GT(faults, 10);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1 + faults) << log;
    for (const char* fault : {"On tree page 9 cell 21: Offset 65535 out of range",
                              "On tree page 10 cell 2: Offset 65535 out of range"}) {
        EXPECT_THAT(log, ::testing::HasSubstr(fault));
    }
    EXPECT_EQ(log.find("Creating"), std::string::npos) << "the other lines stay off";
}

// ------------------------------------------------------ the start's check

// A page of a table damaged while the program was closed, the file's size
// and time of change kept; how the file was left after its last session,
// and whether the start then opens it.
struct DamagedPageCase {
    const char* name;
    const char* table;  // whose page is damaged
    // Leaves the file: as the program closed it, changed since, or
    // without a record of a clean close.
    std::function<void(const std::string& File)> leave;
    bool starts;
};

void PrintTo(const DamagedPageCase& Case, std::ostream* Out) {
    *Out << Case.name;
}

// The program as its entry composes it over a place with 3,000 stored days
// (their rows fill many pages), closed cleanly.
class DamagedPage : public qvtest::FrameTest,
                    public ::testing::WithParamInterface<DamagedPageCase> {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        {
            qv::Database& db = *dm().Database();
            qv::Savepoint all(db);
            db.Cached("INSERT INTO \"tblLocations\" (\"ID\", \"Name\") VALUES (1, 'Lake Harriet')")
                .Run();
            qv::Statement& day = db.Cached(
                "INSERT INTO \"tblResults\" (\"IDLocation\", \"Date\", \"LocationName\", "
                "\"Chance\", \"031\") VALUES (1, ?1, 'Lake Harriet', 2, 2)");
            for (int i = 0; i < 3000; ++i) {
                day.Bind(1, qv::Value{EncodeDate(2020, 1, 1) + i});
                day.Run();
                day.Reset();
            }
            all.Release();
        }
        program_.reset();
        file_ = folder_.DatabaseFile();
        ASSERT_EQ(CleanCloseOf(file_), TCleanClose::Recorded);
    }

    // Damages the cells of a page of Table's rows that the record of the
    // clean close does not read, and gives the file back its time of change.
    void DamageAPageOf(const char* Table) {
        std::vector<std::int64_t> leaves;
        std::int64_t pageSize = 0;
        {
            const auto held = qv::Database::Hold(file_);
            qv::Statement pages(*held,
                                "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = 'leaf' "
                                "ORDER BY pageno");
            pages.Bind(1, qv::Value{std::string(Table)});
            while (pages.Step()) {
                leaves.push_back(pages.ColumnInt(0));
            }
            qv::Statement size(*held, "PRAGMA page_size");
            pageSize = size.Step() ? size.ColumnInt(0) : 0;
        }
        ASSERT_FALSE(leaves.empty());
        // From the middle on: the first days are those the start shows.
        std::rotate(leaves.begin(), leaves.begin() + static_cast<long>(leaves.size() / 2),
                    leaves.end());
        const auto changed = std::filesystem::last_write_time(file_);
        for (const std::int64_t page : leaves) {
            std::fstream io(file_, std::ios::binary | std::ios::in | std::ios::out);
            const std::streamoff cells = (page - 1) * pageSize + 8;
            std::string kept(40, '\0');
            io.seekg(cells);
            io.read(kept.data(), 40);
            io.seekp(cells);
            io.write(std::string(40, '\xFF').data(), 40);
            io.close();
            std::filesystem::last_write_time(file_, changed);
            if (CleanCloseOf(file_) == TCleanClose::Recorded) {
                return;
            }
            io.open(file_, std::ios::binary | std::ios::in | std::ios::out);
            io.seekp(cells);
            io.write(kept.data(), 40);
            io.close();
            std::filesystem::last_write_time(file_, changed);
        }
        FAIL() << "the record reads every page of " << Table;
    }

    // The start as the program's entry makes it; the file is refused with
    // one message, written to nothing.
    void ExpectRefused() {
        const std::string before = Bytes(file_);
        dialogs_.clear();
        EXPECT_FALSE(Program().Created());
        ASSERT_EQ(dialogs_.shown().size(), 1u);
        EXPECT_THAT(dialogs_.shown()[0].text, ::testing::HasSubstr(file_ + "\" is damaged: "));
        EXPECT_THAT(dialogs_.shown()[0].text, ::testing::HasSubstr("Restore it from a backup"));
        EXPECT_TRUE(Bytes(file_) == before) << "the file was written";
        EXPECT_FALSE(std::filesystem::exists(file_ + "-journal"));
        program_.reset();
    }

    std::string file_;
};

TEST_P(DamagedPage, IsFoundBeforeTheFileIsWrittenUnlessItHoldsDaysOfAFileAsTheProgramClosedIt) {
    DamageAPageOf(GetParam().table);
    GetParam().leave(file_);
    if (!GetParam().starts) {
        ExpectRefused();
        return;
    }
    // The start checks the pages of the tables that stay small, opens the
    // file and meets the damaged page when it reads every stored day (the
    // rating put back at the start): it goes on, and it does not close the
    // file as sound, and says so.
    ASSERT_TRUE(Program().Created()) << dialogs_.shown().front().text;
    dm().SetOptBool("HasRun", true);
    Started();
    EXPECT_THAT(dialogs_.shown(),
                ::testing::Contains(::testing::Field(
                    &qv::Message::text,
                    ::testing::AllOf(::testing::HasSubstr(file_ + "\" is damaged: some of its "
                                                                  "stored days cannot be read."),
                                     ::testing::HasSubstr("refuses it")))));
    std::vector<std::string> log = LogLines();
    // This start's lines.
    log.erase(log.begin(), std::find(log.rbegin(), log.rend(), "Opening database").base());
    EXPECT_THAT(log, ::testing::Contains("Database is open"));
    EXPECT_THAT(log,
                ::testing::Not(::testing::Contains(::testing::StartsWith("Checking the whole"))));
    EXPECT_THAT(log, ::testing::Contains(::testing::HasSubstr(
                         "Restoring the rating of the stored days failed: The database file \"" +
                         file_ + "\" is damaged")));
    EXPECT_TRUE(dm().Database()->DamageMet());
    program_.reset();
    EXPECT_NE(CleanCloseOf(file_), TCleanClose::Recorded);
    // The next start checks every page.
    ExpectRefused();
}

void ClosedCleanly(const std::string&) {}
void ChangedSince(const std::string& File) {
    std::filesystem::last_write_time(File, std::filesystem::file_time_type::clock::now());
}
void NotClosedCleanly(const std::string& File) {
    std::filesystem::remove(File + kCleanCloseSuffix);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, DamagedPage,
    ::testing::Values(
        DamagedPageCase{"days closed cleanly", "tblResults", ClosedCleanly, true},
        DamagedPageCase{"days changed since", "tblResults", ChangedSince, false},
        DamagedPageCase{"days not closed cleanly", "tblResults", NotClosedCleanly, false},
        // The start checks the pages of the tables that stay small.
        DamagedPageCase{"places closed cleanly", "tblLocations", ClosedCleanly, false}),
    [](const ::testing::TestParamInfo<DamagedPageCase>& Case) {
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

}  // namespace

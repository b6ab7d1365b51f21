/*
 * Tests how the TdmQuorvane data module opens a program folder's database, how the program
 * database is made from the delivered file, how a database from an earlier program folder is
 * carried over, how schema versions are upgraded or refused, and how past weather rows are purged
 * during the open. Each test builds a scratch folder through the qvtest fixtures and changes the
 * database file directly through qv::Database or plain file streams. It then constructs the
 * module, calls DataModuleCreate, and compares bytes, row dumps or schema text from before and
 * after. The helpers near the top turn a failed open into its message and check that a failure
 * leaves the module and every table closed. The weather fixture writes its rows before it opens
 * the module with an injected clock, because the purge runs inside DataModuleCreate.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "datastore/data_module.h"
#include "datastore/program_database.h"
#include "services/log.h"
#include "tests/support/database_fixture.h"

namespace {

// The ten table names, in the same order as AllTables. MissingTable instantiates one case per
// entry, and Rows dumps the tables in this order.
const char* const kTables[] = {"tblOpt",       "tblBlob",        "tblStates",  "tblStateTZ",
                               "tblLocations", "tblTZ",          "tblResults", "tblWeather",
                               "tblMaps",      "tblLocationMaps"};

// Pointers to the module's own table members. They stay valid only as long as dm lives, and the
// caller must not delete them.
std::vector<qv::Table*> AllTables(TdmQuorvane& dm) {
    return {&dm.tblOpt, &dm.tblBlob,    &dm.tblStates,  &dm.tblStateTZ, &dm.tblLocations,
            &dm.tblTZ,  &dm.tblResults, &dm.tblWeather, &dm.tblMaps,    &dm.tblLocationMaps};
}

// Returns the message of an Exception thrown by DataModuleCreate, or an empty string when the open
// succeeds, in which case the module stays open. Exceptions of any other type propagate to the
// test and fail it.
std::string OpenError(TdmQuorvane& dm) {
    try {
        dm.DataModuleCreate();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

// A failed open must leave the module closed and also every single table, so each table that is
// still active is reported by its name.
void ExpectAllClosed(TdmQuorvane& dm) {
    EXPECT_FALSE(dm.IsOpen());
    for (qv::Table* t : AllTables(dm)) {
        EXPECT_FALSE(t->Active()) << t->TableName() << " was left open";
    }
}

// Works on a copy in a scratch folder, so that the file at QUORVANE_DELIVERED_DATABASE is never
// opened for writing.
TEST(DeliveredDatabase, OpensWithEveryTableAndIndex) {
    // A copy: the delivered file in the program folder stays untouched.
    qvtest::TempFolder folder;
    qvtest::CopyDeliveredDatabase(folder.Path());
    TdmQuorvane dm(folder.Path().string());
    ASSERT_NO_THROW(dm.DataModuleCreate());
    for (qv::Table* t : AllTables(dm)) {
        EXPECT_TRUE(t->Active()) << t->TableName();
    }
    // The index names are read once. Contains only requires each listed name to be present, so
    // tblResults may carry further indexes without failing this test.
    const std::vector<std::string> results = dm.tblResults.IndexNames();
    for (const char* name : {"Sequential Access Index", "IdxID", "IdxLocationDate", "IdxDLC",
                             "IdxDCL", "IdxLDC", "IdxLCD", "IdxCDL", "IdxCLD", "IdxLocationName",
                             "IdxIDLocation", "RDLC", "RDCL", "RLDC", "RLCD", "RCDL", "RCLD"}) {
        EXPECT_THAT(results, ::testing::Contains(std::string(name)));
    }
    // These checks pin the column type and sizes that the delivered schema must keep, for example
    // a "Val" option value of up to 400 characters.
    EXPECT_EQ(dm.tblResults.FieldByName("232").DataType(), qv::FieldType::Word);
    EXPECT_EQ(dm.tblOpt.FieldByName("Val").Size(), 400);
    EXPECT_EQ(dm.tblStates.IndexName(), "IdxName");
    EXPECT_EQ(dm.tblTZ.IndexName(), "ixName");
    EXPECT_EQ(dm.tblWeather.IndexName(), "IdxLocDate");
    EXPECT_EQ(dm.tblStateTZ.FieldByName("loTZ").Size(), 50);
}

TEST(DeliveredDatabase, HoldsTheStatesZonesAndLinks) {
    // The base folder is only a request. TestFolders shows that an unwritable base falls back to
    // the system temporary folder.
    qvtest::TempFolder folder("/dev/shm");
    qvtest::CopyDeliveredDatabase(folder.Path());
    TdmQuorvane dm(folder.Path().string());
    dm.DataModuleCreate();
    // ASSERT stops the test here, so the lookups below never run against an empty tblStates.
    ASSERT_GT(dm.tblStates.RecordCount(), 0) << "the delivered rows are missing";
    std::string country, name, abbreviation;
    // The name is given in capitals, yet the state is still found and its three out-parameters are
    // filled, so this lookup by name does not depend on case.
    dm.GetStateInfo(dm.GetStateIDByName("QUEBEC"), country, name, abbreviation);
    EXPECT_EQ(country, "Canada");
    EXPECT_EQ(abbreviation, "QC");
    EXPECT_EQ(dm.GetStateTypeName(dm.GetStateIDByName("Ontario")), "province");
    // A state split between zones gives a new location its main zone, the
    // first one delivered, whatever the zone's ID.
    for (const auto& [state, zone] : {std::pair{"Oregon", "PST"}, std::pair{"Tennessee", "CST"},
                                      std::pair{"Indiana", "EST"}, std::pair{"Texas", "CST"}}) {
        std::string place = std::string("Lake in ") + state;
        // Each location is added with the same coordinates and only the state differs. Any
        // difference in the zone it gets therefore comes from the state's zone links.
        const int id = dm.AddLocation(place, "", dm.GetStateIDByName(state), 40, -100, 0);
        EXPECT_EQ(dm.GetTZName(dm.GetLocationTZ(id)), zone) << state;
    }
    qv::ComboList zones;
    // Fills the list with the zones linked to the state. Oregon has two, and the main zone, PST,
    // must come first at index 0.
    dm.FillTZCombo(dm.GetStateIDByName("Oregon"), zones);
    ASSERT_EQ(zones.Count(), 2);
    EXPECT_EQ(zones.ItemText(0), "PST");
}

TEST(DeliveredDatabase, IsForItsOwnerOnly) {
    // Only permission bits are compared. Any bit for group or others makes the test fail, whatever
    // the owner bits are.
    const auto perms = std::filesystem::status(QUORVANE_DELIVERED_DATABASE).permissions();
    using std::filesystem::perms;
    EXPECT_EQ(perms & (perms::group_all | perms::others_all), perms::none);
}

// The scratch folder exists but has no "Data" subfolder, which is the folder the error must name.
TEST(OpenFailures, AMissingFolderIsNamed) {
    qvtest::TempFolder folder;
    TdmQuorvane dm(folder.Path().string());
    EXPECT_THAT(OpenError(dm), ::testing::HasSubstr("folder"));
    // Opening a second time after a failure must fail again with the same kind of message rather
    // than find some state left behind by the first attempt.
    EXPECT_THAT(OpenError(dm), ::testing::HasSubstr("does not exist"));
    ExpectAllClosed(dm);
}

TEST(OpenFailures, AMissingDatabaseFileIsNamed) {
    qvtest::TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "Data");
    TdmQuorvane dm(folder.Path().string());
    EXPECT_THAT(OpenError(dm), ::testing::HasSubstr("does not exist"));
    // A failed open must not create an empty database file in the "Data" folder.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Data" / "Quorvane.db"));
    ExpectAllClosed(dm);
}

// Parameterised by one entry of kTables. That table is dropped before the open.
class MissingTable : public ::testing::TestWithParam<const char*> {};

TEST_P(MissingTable, IsNamedAndLeavesEveryTableClosed) {
    qvtest::ProgramFolder program;
    {
        // The inner block closes this connection before the module opens the same file.
        auto db = qv::Database::Open(program.DatabaseFile());
        db->ExecuteScript(std::string("DROP TABLE \"") + GetParam() + "\"");
    }
    TdmQuorvane dm(program.Path());
    EXPECT_THAT(OpenError(dm), ::testing::HasSubstr(GetParam()));
    ExpectAllClosed(dm);
}

// Ten instances, one for each name in kTables.
INSTANTIATE_TEST_SUITE_P(Tables, MissingTable, ::testing::ValuesIn(kTables));

TEST(OpenFailures, ADamagedFileIsNamed) {
    qvtest::ProgramFolder program;
    {
        // in|out without trunc keeps the file at its full length. Only the first bytes are
        // overwritten, so the header can no longer be read as a database.
        std::fstream f(program.DatabaseFile(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(0);
        f << "this is not a database file at all";
    }
    TdmQuorvane dm(program.Path());
    EXPECT_THAT(OpenError(dm), ::testing::HasSubstr("damaged"));
    ExpectAllClosed(dm);
}

// The child process builds a second module on the same folder while the parent's module still
// holds it open.
TEST(OpenFailures, ASecondProcessCannotOpenTheFolder) {
    qvtest::ProgramFolder program;
    TdmQuorvane dm(program.Path());
    ASSERT_NO_THROW(dm.DataModuleCreate());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exit codes: 0 opened (wrong), 1 refused as in use, 2 refused otherwise.
        int code = 0;
        try {
            TdmQuorvane second(program.Path());
            second.DataModuleCreate();
        } catch (const Exception& e) {
            // The message is the only thing that tells "in use" apart from other refusals, so any
            // other wording counts as exit code 2.
            code = std::string(e.Message()).find("in use") != std::string::npos ? 1 : 2;
        }
        // _exit ends the child without unwinding its stack or running atexit handlers. This keeps
        // the child's copy of ProgramFolder and of gtest's state from cleaning up the folder the
        // parent is still using.
        _exit(code);
    }
    int status = 0;
    // The test waits for this specific child. A crash or a signal fails the WIFEXITED check
    // instead of being read as an exit code.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // Writes of the holder still work.
    dm.tblOpt.Append();
    dm.tblOpt.FieldByName("Key").SetAsString("HasRun");
    EXPECT_NO_THROW(dm.tblOpt.Post());
}

// The first module is destroyed at the end of its block. Its destructor must release the folder,
// or the second open would be refused as in use.
TEST(OpenFailures, TheFolderIsFreeAgainAfterTheModuleGoes) {
    qvtest::ProgramFolder program;
    {
        TdmQuorvane first(program.Path());
        first.DataModuleCreate();
    }
    TdmQuorvane second(program.Path());
    EXPECT_NO_THROW(second.DataModuleCreate());
}

// ------------------------------------------------------ the program's database

std::string Bytes(const std::filesystem::path& file) {
    // Returns "<missing>" for a file that cannot be opened, so a missing file compares unequal to
    // any real content.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return "<missing>";
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Turns one column value into text that sets NULL apart from an empty string ('') and an empty
// blob (x0:). Doubles are written in hexfloat, so any change in their bits shows up; 0.5, for
// example, prints as 0x1p-1.
std::string Render(const qv::Value& value) {
    std::ostringstream text;
    if (qv::IsNull(value)) {
        text << "NULL";
    } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
        text << *i;
    } else if (const auto* d = std::get_if<double>(&value)) {
        text << std::hexfloat << *d;
    } else if (const auto* s = std::get_if<std::string>(&value)) {
        text << "'" << *s << "'";
    } else {
        const qv::Bytes& b = std::get<qv::Bytes>(value);
        text << "x" << b.size() << ":" << std::string(b.begin(), b.end());
    }
    return text.str();
}

// Every row of every table with every value, in row order, and the schema.
std::string Rows(const std::string& file, bool WithSchema = true) {
    auto db = qv::Database::Open(file);
    std::string dump;
    for (const char* table : kTables) {
        qv::Statement rows(*db, std::string("SELECT * FROM \"") + table + "\" ORDER BY rowid");
        while (rows.Step()) {
            dump += table;
            for (int c = 0; c < rows.ColumnCount(); ++c) {
                dump += "|" + Render(rows.Column(c));
            }
            dump += "\n";
        }
    }
    qv::Statement schema(*db, "SELECT sql FROM sqlite_schema ORDER BY name");
    // The schema statement is always prepared. Because WithSchema is tested first, Step never runs
    // when the caller asks for rows only.
    while (WithSchema && schema.Step()) {
        dump += schema.ColumnText(0) + "\n";
    }
    return dump;
}

TEST(ProgramDatabase, IsMadeFromTheDeliveredOneWhenThereIsNone) {
    qvtest::TempFolder folder;
    const std::filesystem::path file = folder.Path() / "Data" / "Quorvane.db";
    // MakeProgramDatabase returns true only when it made the file. It also creates the missing
    // "Data" folder with owner-only access.
    EXPECT_TRUE(MakeProgramDatabase(file.string(), QUORVANE_DELIVERED_DATABASE));
    EXPECT_EQ(Bytes(file), Bytes(QUORVANE_DELIVERED_DATABASE));
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(file).permissions(), perms::owner_read | perms::owner_write);
    EXPECT_EQ(std::filesystem::status(file.parent_path()).permissions(), perms::owner_all);
    // Exactly one entry must remain in "Data", which rules out any temporary file left over from
    // writing the copy.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file stays";
    TdmQuorvane dm(folder.Path().string());
    EXPECT_NO_THROW(dm.DataModuleCreate());
}

// Whatever lies there is the user's: a database in use, a damaged file, an
// empty one.
class FileAlreadyThere : public ::testing::TestWithParam<const char*> {};

TEST_P(FileAlreadyThere, IsLeftByteForByte) {
    qvtest::TempFolder folder;
    const std::string file = qvtest::CopyDeliveredDatabase(folder.Path());
    const std::string kind = GetParam();
    // "used" writes an option and a location through the module. The module is destroyed at the
    // end of the branch, so the file is closed before its bytes are read.
    if (kind == "used") {
        TdmQuorvane dm(folder.Path().string());
        dm.DataModuleCreate();
        dm.SetOptBool("HasRun", true);
        std::string name = "Lake Harriet";
        dm.AddLocation(name, "Minneapolis", dm.GetStateIDByName("Minnesota"), 44.9, -93.3, 0);
    } else {
        // The temporary ofstream is destroyed at the end of this statement, which flushes its
        // content before Bytes reads the file. For "empty" the file ends up with zero bytes.
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            << (kind == "damaged" ? "this is not a database file" : "");
    }
    const std::string before = Bytes(file);
    // Counts the entries of the "Data" folder, so the test can prove that MakeProgramDatabase
    // added no file next to the existing one.
    const auto files = [&folder] {
        return std::distance(std::filesystem::directory_iterator(folder.Path() / "Data"),
                             std::filesystem::directory_iterator());
    };
    const auto there = files();
    // Returns false for every kind of file that is already there. That includes a damaged or empty
    // one, which is not replaced by the delivered database.
    EXPECT_FALSE(MakeProgramDatabase(file, QUORVANE_DELIVERED_DATABASE));
    EXPECT_EQ(Bytes(file), before);
    EXPECT_EQ(files(), there);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileAlreadyThere, ::testing::Values("used", "damaged", "empty"));

TEST(ProgramDatabase, WithoutTheDeliveredFileNoneIsMade) {
    qvtest::TempFolder folder;
    const std::filesystem::path file = folder.Path() / "Data" / "Quorvane.db";
    try {
        MakeProgramDatabase(file.string(), (folder.Path() / "none.db").string());
        ADD_FAILURE() << "no error";
    } catch (const qv::DatabaseError& e) {
        // A missing source is reported as DatabaseProblem::Missing, with the source's path in the
        // message.
        EXPECT_EQ(e.Problem(), qv::DatabaseProblem::Missing);
        EXPECT_THAT(e.Message(), ::testing::HasSubstr("none.db"));
    }
    // std::filesystem::is_empty throws for a path that does not exist, so this check also requires
    // that the "Data" folder was created and then left empty.
    EXPECT_TRUE(std::filesystem::is_empty(file.parent_path()));
}

// A database that an earlier build kept in its own program folder is
// carried over to the program folder that has none, once.
class CarryOver : public ::testing::Test {
  protected:
    // Puts a used database in the "earlier" folder. The module writes an option and a location and
    // is then destroyed, so the file is closed before any carry-over runs.
    void SetUp() override {
        earlier_ = qvtest::CopyDeliveredDatabase(folder_.Path() / "earlier");
        TdmQuorvane dm((folder_.Path() / "earlier").string());
        dm.DataModuleCreate();
        dm.SetOptBool("HasRun", true);
        std::string name = "Lake Harriet";
        dm.AddLocation(name, "Minneapolis", dm.GetStateIDByName("Minnesota"), 44.9, -93.3, 0);
    }
    std::string Earlier() const { return earlier_; }
    // The target database under "user/Data". SetUp never creates it, so every test starts without
    // a database of the program's own.
    std::string File() const { return (folder_.Path() / "user" / "Data" / "Quorvane.db").string(); }
    std::filesystem::path DataFolder() const { return folder_.Path() / "user" / "Data"; }

    qvtest::TempFolder folder_;
    std::string earlier_;
};

TEST_F(CarryOver, CopiesEveryRowAndRenamesTheEarlierFileOnce) {
    const std::string rows = Rows(Earlier());
    const std::string earlier = Bytes(Earlier());
    // From names the database that was carried over, and KeptAs names where the earlier file now
    // lies.
    const TCarriedOver carried = CarryOverProgramDatabase(File(), Earlier());
    EXPECT_EQ(carried.From, Earlier());
    EXPECT_EQ(carried.KeptAs, Earlier() + ".carried-over");
    // The row dump also includes the schema, so the carried-over copy must match the earlier
    // database in its rows and its schema alike.
    EXPECT_EQ(Rows(File()), rows);
    EXPECT_TRUE(Bytes(carried.KeptAs) == earlier) << "the earlier file is kept byte for byte";
    EXPECT_EQ(Rows(carried.KeptAs), rows);
    // The earlier file is renamed rather than copied, so nothing stays at its old path.
    EXPECT_FALSE(std::filesystem::exists(Earlier()));
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(File()).permissions(),
              perms::owner_read | perms::owner_write);
    EXPECT_EQ(std::filesystem::status(DataFolder()).permissions(), perms::owner_all);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(DataFolder()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file or journal stays";

    // The next start finds its own database: nothing more is carried over,
    // not even a database that appeared at the earlier place since.
    qvtest::CopyDeliveredDatabase(folder_.Path() / "earlier");
    // A new database has appeared at the earlier path, but the target already exists. The second
    // call must therefore return an empty From and must not touch either file.
    const std::string before = Bytes(File());
    EXPECT_TRUE(CarryOverProgramDatabase(File(), Earlier()).From.empty());
    EXPECT_TRUE(Bytes(File()) == before) << "the database of its own is left as it was";
    EXPECT_TRUE(std::filesystem::exists(Earlier()));
}

TEST_F(CarryOver, NothingHappensWithoutAnEarlierDatabaseOrWithOneOfItsOwn) {
    // With no earlier database, not even the "Data" folder is created.
    EXPECT_TRUE(CarryOverProgramDatabase(File(), Earlier() + ".none").From.empty());
    EXPECT_FALSE(std::filesystem::exists(DataFolder()));

    // Gives the target a database of its own before the call, so the carry-over must do nothing.
    qvtest::CopyDeliveredDatabase(folder_.Path() / "user");
    const std::string own = Bytes(File());
    const std::string earlier = Bytes(Earlier());
    EXPECT_TRUE(CarryOverProgramDatabase(File(), Earlier()).From.empty());
    EXPECT_TRUE(Bytes(File()) == own) << "its own database is left as it was";
    EXPECT_TRUE(Bytes(Earlier()) == earlier) << "the earlier database is left as it was";
}

TEST_F(CarryOver, AKeptNameThatIsTakenGetsANumber) {
    // Takes the kept name in advance with a file that is not a database at all.
    std::ofstream(Earlier() + ".carried-over") << "an older one";
    // The first free name is chosen by adding "-2". The file that already held ".carried-over"
    // keeps its content.
    EXPECT_EQ(CarryOverProgramDatabase(File(), Earlier()).KeptAs, Earlier() + ".carried-over-2");
    EXPECT_EQ(Bytes(Earlier() + ".carried-over"), "an older one");
}

// An earlier database that cannot be opened is not carried over: an error
// saying why, and both places as they were.
class CarryOverRefused : public CarryOver, public ::testing::WithParamInterface<const char*> {};

// Three ways the earlier database cannot be opened, each with the DatabaseProblem it must raise:
// held open by a module for the whole test, overwritten with a readable header followed by filler
// bytes, or marked with a version newer than kSchemaVersion.
TEST_P(CarryOverRefused, LeavesBothPlacesAsTheyWere) {
    const std::string kind = GetParam();
    std::unique_ptr<TdmQuorvane> holder;
    qv::DatabaseProblem expected = qv::DatabaseProblem::InUse;
    if (kind == "in use") {
        // The holder lives until the end of the test, so the earlier folder stays locked
        // throughout the call.
        holder = std::make_unique<TdmQuorvane>((folder_.Path() / "earlier").string());
        holder->DataModuleCreate();
    } else if (kind == "damaged") {
        std::ofstream(Earlier(), std::ios::binary | std::ios::trunc)
            << "SQLite format 3" << std::string(4000, '\x7f');
        expected = qv::DatabaseProblem::Damaged;
    } else {
        // The temporary connection returned by Open is closed at the end of this statement, before
        // the bytes are read.
        qv::Database::Open(Earlier())->ExecuteScript("PRAGMA user_version = " +
                                                     std::to_string(kSchemaVersion + 1));
        expected = qv::DatabaseProblem::TooNew;
    }
    const std::string before = Bytes(Earlier());
    try {
        CarryOverProgramDatabase(File(), Earlier());
        ADD_FAILURE() << "no error";
    } catch (const qv::DatabaseError& e) {
        EXPECT_EQ(e.Problem(), expected);
        // The message must name the earlier path, because that is the file the user has to look
        // at.
        EXPECT_THAT(e.Message(), ::testing::HasSubstr(Earlier()));
    }
    EXPECT_TRUE(Bytes(Earlier()) == before) << "the earlier database is left as it was";
    // A refused carry-over creates neither the target database nor a kept copy.
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_FALSE(std::filesystem::exists(Earlier() + ".carried-over"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CarryOverRefused, ::testing::Values("in use", "damaged", "newer"),
                         [](const ::testing::TestParamInfo<const char*>& Case) {
                             std::string name = Case.param;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// The delivered file must already be at kSchemaVersion, so a new program folder never needs an
// upgrade.
TEST(SchemaVersion, TheDeliveredDatabaseHasThisVersion) {
    qvtest::TempFolder folder;
    EXPECT_EQ(qv::Database::Open(qvtest::CopyDeliveredDatabase(folder.Path()))->UserVersion(),
              kSchemaVersion);
}

TEST(SchemaVersion, ADatabaseOfThisVersionOpensAndKeepsEveryRow) {
    qvtest::TempFolder folder;
    const std::string file = qvtest::CopyDeliveredDatabase(folder.Path());
    // The clock returns the middle of a fixed day. Both opens use it, so both purges judge the
    // stored weather row against the same day.
    const auto today = [] { return EncodeDate(2024, 3, 10) + 0.5; };
    {
        TdmQuorvane dm(folder.Path().string(), today);
        dm.DataModuleCreate();
        dm.SetOpt("MapDir", "/home/angler/maps");
        // A blob whose bytes include a carriage return and a line feed. Render keeps them as they
        // are, so any change to them shows up in the dump.
        dm.SaveBlob("tvLocations", {'-', '2', 'U', '\r', '\n'});
        std::string name = "Lake Harriet";
        const int id =
            dm.AddLocation(name, "Minneapolis", dm.GetStateIDByName("Minnesota"), 44.9, -93.3, 0);
        dm.tblResults.Append();
        dm.tblResults.FieldByName("IDLocation").SetAsInteger(id);
        dm.tblResults.FieldByName("Date").SetAsDateTime(EncodeDate(2024, 3, 12));
        dm.tblResults.FieldByName("121").SetAsInteger(3);
        dm.tblResults.Post();
        dm.tblWeather.Append();
        dm.tblWeather.FieldByName("IDLocation").SetAsInteger(id);
        // The weather row is dated one day after the clock's day, so the purge at the next open
        // keeps it and the dumps can match.
        dm.tblWeather.FieldByName("Date").SetAsDateTime(EncodeDate(2024, 3, 11));
        dm.tblWeather.Post();
        dm.tblMaps.Append();
        dm.tblMaps.FieldByName("Map").SetAsBytes({0xFF, 0xD8, 0, 1});
        dm.tblMaps.Post();
    }
    // The dump includes the schema. Equal dumps after the second open therefore show that no
    // upgrade step changed any table or index.
    const std::string before = Rows(file);
    {
        TdmQuorvane dm(folder.Path().string(), today);
        ASSERT_NO_THROW(dm.DataModuleCreate());
        EXPECT_EQ(dm.Database()->UserVersion(), kSchemaVersion);
    }
    EXPECT_EQ(Rows(file), before);
}

// A program folder whose database is of version 1 (the tables without the
// references), holding the rows of Sql.
class VersionOne : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every test of this fixture starts with an empty "Data" folder. Make creates the database
        // file in it.
        std::filesystem::create_directories(folder_.Path() / "Data");
        file_ = (folder_.Path() / "Data" / "Quorvane.db").string();
        // The marker file is written before OpenLog, so the upgrade messages can be read back from
        // kLogFileName through Log().
        std::ofstream(folder_.Path() / kLogMarkerFileName).put('\n');
        OpenLog(folder_.Path().string());
    }
    void TearDown() override { CloseLog(); }

    void Make(const std::string& Sql) {
        // The schema, the version mark and the test's rows all go in one script between BEGIN and
        // COMMIT, so the database is written by a single transaction.
        qv::Database::Create(file_)->ExecuteScript("BEGIN;\n" + qvtest::ReadSqlFile("schema.sql") +
                                                   "\n;\nPRAGMA user_version = 1;\n" + Sql +
                                                   "\nCOMMIT;");
    }
    std::string Log() {
        std::ifstream in(folder_.Path() / kLogFileName);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // One column of a table, row by row ("-" for no value).
    std::vector<std::string> Column(const char* Table, const char* Field) {
        auto db = qv::Database::Open(file_);
        qv::Statement rows(
            *db, std::string("SELECT \"") + Field + "\" FROM \"" + Table + "\" ORDER BY rowid");
        std::vector<std::string> values;
        while (rows.Step()) {
            // A NULL becomes "-", so an emptied reference can be told apart from the number 0.
            values.push_back(qv::IsNull(rows.Column(0)) ? "-" : rows.ColumnText(0));
        }
        return values;
    }

    qvtest::TempFolder folder_;
    std::string file_;
};

// Rows that name what is not stored: the links of two states that are gone
// to the same zone, a link to a zone that is gone, a location of a state and
// a zone that are gone beside ones without a zone (-1, 0), a result, a
// weather row and a map link of a location that is gone.
constexpr const char* kDanglingRows = R"sql(
INSERT INTO "tblStates" ("ID", "Name", "CountryCode") VALUES (1, 'Ohio', 0), (2, 'Atlantis', 4);
INSERT INTO "tblTZ" ("ID", "Name") VALUES (1, 'EST'), (2, 'PST');
INSERT INTO "tblStateTZ" ("IDState", "IDTZ", "StateName", "TZName") VALUES
  (1, 1, 'Ohio', 'EST'), (77, 1, 'Gone', 'EST'), (78, 1, 'Gone too', 'EST'), (2, 99, 'Atlantis', '?');
INSERT INTO "tblLocations" ("ID", "Name", "IDState", "TZ") VALUES
  (1, 'Toledo', 1, 1), (2, 'Lost', 55, 66), (3, 'New', 1, 0), (4, 'None', 1, -1);
INSERT INTO "tblMaps" ("ID", "Map") VALUES (1, x'FFD8');
INSERT INTO "tblResults" ("IDLocation", "Date", "LocationName") VALUES (1, 45000, 'Toledo'), (500, 45000, 'Gone');
INSERT INTO "tblWeather" ("IDLocation", "Date", "MorningWeather") VALUES (1, 45000, 3), (500, 45000, 4);
INSERT INTO "tblLocationMaps" ("IDLocation", "IDMap") VALUES (1, 1), (500, 1), (1, 900);
)sql";

TEST_F(VersionOne, ADatabaseWithRowsThatNameNothingOpensUpgradedAndKeepsEveryRow) {
    // A trace of the repairs this test expects: IDState 77 and 78 name no state, so both rows get
    // an empty IDState (the "2 rows" line in the log). IDTZ 99 names no zone and becomes empty.
    // Location 2's zone 66 becomes -1, while 0 and -1 stay as they are. Location 500 and map 900
    // become empty, but the text columns keep their values.
    Make(kDanglingRows);
    {
        TdmQuorvane dm(folder_.Path().string(), [] { return EncodeDate(2023, 3, 10) + 0.5; });
        ASSERT_NO_THROW(dm.DataModuleCreate());
        // The upgrade runs inside DataModuleCreate and raises the version stamp straight to
        // kSchemaVersion.
        EXPECT_EQ(dm.Database()->UserVersion(), kSchemaVersion);
    }
    using ::testing::ElementsAre;
    EXPECT_THAT(Column("tblStateTZ", "IDState"), ElementsAre("1", "-", "-", "2"));
    EXPECT_THAT(Column("tblStateTZ", "IDTZ"), ElementsAre("1", "1", "1", "-"));
    EXPECT_THAT(Column("tblStateTZ", "StateName"),
                ElementsAre("Ohio", "Gone", "Gone too", "Atlantis"));
    EXPECT_THAT(Column("tblLocations", "IDState"), ElementsAre("1", "-", "1", "1"));
    EXPECT_THAT(Column("tblLocations", "TZ"), ElementsAre("1", "-1", "0", "-1"));
    EXPECT_THAT(Column("tblResults", "IDLocation"), ElementsAre("1", "-"));
    EXPECT_THAT(Column("tblResults", "LocationName"), ElementsAre("Toledo", "Gone"));
    EXPECT_THAT(Column("tblWeather", "IDLocation"), ElementsAre("1", "-"));
    EXPECT_THAT(Column("tblLocationMaps", "IDLocation"), ElementsAre("1", "-", "1"));
    EXPECT_THAT(Column("tblLocationMaps", "IDMap"), ElementsAre("1", "1", "-"));
    // The same schema as a new database's.
    const auto schema = [](const std::string& File) {
        auto db = qv::Database::Open(File);
        qv::Statement rows(*db, "SELECT type, name, sql FROM sqlite_schema ORDER BY name");
        std::string text;
        while (rows.Step()) {
            text +=
                rows.ColumnText(0) + " " + rows.ColumnText(1) + ": " + rows.ColumnText(2) + "\n";
        }
        return text;
    };
    // A fresh program folder supplies the schema of a new database, which the upgraded one must
    // match in type, name and SQL text.
    qvtest::ProgramFolder fresh;
    EXPECT_EQ(schema(file_), schema(fresh.DatabaseFile()));
    const std::string log = Log();
    // Each expected line only has to appear somewhere in the log. Its counts follow from
    // kDanglingRows as traced above.
    for (const std::string& line : std::vector<std::string>{
             "Upgrading the database from version 1 to " + std::to_string(kSchemaVersion),
             "2 rows of tblStateTZ named a state or country that is not stored; their IDState is "
             "now empty.",
             "1 rows of tblStateTZ named a time zone that is not stored; their IDTZ is now empty.",
             "1 rows of tblLocations named a time zone that is not stored; their TZ is now -1.",
             "1 rows of tblResults named a location that is not stored",
             "1 rows of tblLocationMaps named a map that is not stored", "Database upgraded"}) {
        EXPECT_THAT(log, ::testing::HasSubstr(line));
    }

    // Now the database itself keeps the references.
    TdmQuorvane dm(folder_.Path().string(), [] { return EncodeDate(2023, 3, 10) + 0.5; });
    dm.DataModuleCreate();
    // Location 55 does not exist. Once the upgrade has run, the insert must be refused by the
    // database itself, not by the module.
    EXPECT_THROW(dm.Database()->ExecuteScript(
                     "INSERT INTO \"tblLocations\" (\"Name\", \"IDState\") VALUES ('X', 55)"),
                 qv::DatabaseError);
}

// The first databases of version 1 kept state names unique with regard to
// case: a schema of theirs is whole, and the upgrade keeps working.
TEST_F(VersionOne, AnEarlyDatabaseWithStateNamesUniqueByCaseOpensUpgraded) {
    // Replaces the index on state names with a unique index under the same name, as in the
    // earliest version 1 databases.
    Make(R"sql(
        DROP INDEX "tblStates.IdxName";
        CREATE UNIQUE INDEX "tblStates.IdxName" ON "tblStates" ("Name");
        INSERT INTO "tblStates" ("ID", "Name", "CountryCode") VALUES (1, 'Ohio', 0);
    )sql");
    TdmQuorvane dm(folder_.Path().string());
    // An empty string means DataModuleCreate threw nothing, so the upgrade finished on this
    // schema.
    EXPECT_EQ(OpenError(dm), "");
    EXPECT_EQ(dm.GetStateIDByName("Ohio"), 1);
}

TEST_F(VersionOne, AFailedUpgradeLeavesTheFileAsItWas) {
    // Something of the user's (or of a broken tool) stands where the upgrade
    // puts a reference of its own.
    Make(std::string(kDanglingRows) +
         "CREATE TRIGGER \"tblMaps.ID stays\" AFTER INSERT ON \"tblMaps\" BEGIN SELECT 1; END;");
    const std::string before = Bytes(file_);
    TdmQuorvane dm(folder_.Path().string());
    // The upgrade fails on that name ("already exists"), and the module must end up closed like
    // after any other failed open.
    EXPECT_THAT(OpenError(dm), ::testing::HasSubstr("already exists"));
    ExpectAllClosed(dm);
    // The bytes are identical even though the dangling rows were repaired first, so the failure
    // undoes every earlier step of the upgrade.
    EXPECT_TRUE(Bytes(file_) == before) << "the file was written";
}

// Version 2 had nine more indexes on tblResults, which version 3 drops: the
// orders of those names stay, defined by the data module.
TEST(SchemaVersion, ADatabaseOfVersionTwoOpensUpgradedAndKeepsEveryRowAndOrder) {
    qvtest::ProgramFolder program;
    {
        auto db = qv::Database::Open(program.DatabaseFile());
        // Adds the nine extra result indexes of version 2, then rows and the version stamp.
        // Locations 1 and 2 exist, so no result row names a missing location.
        db->ExecuteScript(qvtest::kVersionTwoResultIndexes);
        db->ExecuteScript(R"sql(
            INSERT INTO "tblLocations" ("ID", "Name") VALUES (1, 'Erie'), (2, 'Bass');
            INSERT INTO "tblResults" ("IDLocation", "Date", "LocationName", "Chance") VALUES
              (1, 45000, 'Erie', 2), (2, 45000, 'Bass', 2), (1, 45001, 'Erie', 4),
              (2, 45001, 'Bass', 0), (1, 44999, 'Erie', 2);
            PRAGMA user_version = 2;
        )sql");
    }
    // The walks of version 2 in every order, by its own indexes.
    const auto walks = [&program] {
        // Opens through the module, which upgrades the file to kSchemaVersion. It then walks every
        // index name and records the IDs in each order.
        TdmQuorvane dm(program.Path());
        dm.DataModuleCreate();
        std::string all;
        for (const std::string& order : dm.tblResults.IndexNames()) {
            dm.tblResults.SetIndexName(order);
            all += order + ":";
            for (dm.tblResults.First(); !dm.tblResults.Eof(); dm.tblResults.Next()) {
                all += " " + dm.tblResults.FieldByName("ID").AsString();
            }
            all += "\n";
        }
        return all;
    };
    std::string before;
    {
        // Read as version 2 is, without the upgrade.
        auto db = qv::Database::Open(program.DatabaseFile());
        // A bare qv::Table on its own connection reads the file without any upgrade, so these are
        // version 2's orders taken from the dropped indexes.
        qv::Table results("tblResults");
        results.SetDatabase(db.get());
        results.Open();
        for (const std::string& order : results.IndexNames()) {
            results.SetIndexName(order);
            before += order + ":";
            for (results.First(); !results.Eof(); results.Next()) {
                before += " " + results.FieldByName("ID").AsString();
            }
            before += "\n";
        }
    }
    // The dump leaves out the schema, because the upgrade drops indexes on purpose. This dump is
    // taken before walks() runs the upgrade.
    const std::string rows = Rows(program.DatabaseFile(), false);
    // Equal walks mean the module offers the same index names, in the same order, as version 2
    // did, and each name still sorts the five rows the same way.
    EXPECT_EQ(walks(), before);
    EXPECT_EQ(qv::Database::Open(program.DatabaseFile())->UserVersion(), kSchemaVersion);
    EXPECT_EQ(Rows(program.DatabaseFile(), false), rows);
    qvtest::ProgramFolder fresh;
    const auto schema = [](const std::string& File) {
        auto db = qv::Database::Open(File);
        qv::Statement names(*db, "SELECT name FROM sqlite_schema ORDER BY name");
        std::string text;
        while (names.Step()) {
            text += names.ColumnText(0) + "\n";
        }
        return text;
    };
    // Only object names are compared, so the upgraded file must have the same tables and indexes
    // as a new database.
    EXPECT_EQ(schema(program.DatabaseFile()), schema(fresh.DatabaseFile()));
}

TEST(SchemaVersion, ANewerDatabaseIsRefusedAndLeftAsItWas) {
    qvtest::ProgramFolder program;
    // The temporary connection closes at the end of the statement, before the bytes are read.
    qv::Database::Open(program.DatabaseFile())
        ->ExecuteScript("PRAGMA user_version = " + std::to_string(kSchemaVersion + 1));
    const std::string before = Bytes(program.DatabaseFile());
    TdmQuorvane dm(program.Path());
    try {
        dm.DataModuleCreate();
        ADD_FAILURE() << "opened";
    } catch (const qv::DatabaseError& e) {
        EXPECT_EQ(e.Problem(), qv::DatabaseProblem::TooNew);
        // A newer version is refused without any change, and the module must end up closed.
        EXPECT_THAT(e.Message(), ::testing::HasSubstr("newer version"));
    }
    ExpectAllClosed(dm);
    EXPECT_EQ(Bytes(program.DatabaseFile()), before);
}

TEST(TestFolders, AFolderThatCannotBeWrittenGivesWayToTheSystemTemporaryFolder) {
    // /proc takes no new folder, not even from root (who may write a
    // read-only folder); a container's /dev/shm may be like that.
    const qvtest::TempFolder refused("/proc");
    // Creating a folder in /proc fails, so the folder is made directly inside
    // std::filesystem::temp_directory_path().
    EXPECT_EQ(refused.Path().parent_path(), std::filesystem::temp_directory_path());
    EXPECT_TRUE(std::filesystem::is_directory(refused.Path()));
    const qvtest::TempFolder base;
    // A writable base is used as given, so the new folder is made directly inside it.
    const qvtest::TempFolder inside(base.Path().string());
    EXPECT_EQ(inside.Path().parent_path(), base.Path());
}

// ------------------------------------------------------------ weather purge

class WeatherPurge : public ::testing::Test {
  protected:
    // Rows of (location, date); then the module opens "today".
    void Open(const std::vector<std::pair<int, TDateTime>>& rows, TDateTime now) {
        {
            // The rows are written through their own connection, which closes at the end of the
            // block, before the module opens the file.
            auto db = qv::Database::Open(program_.DatabaseFile());
            qv::Table weather("tblWeather");
            weather.SetDatabase(db.get());
            weather.Open();
            for (const auto& [location, date] : rows) {
                // A location row is stored for every weather row, including repeated location IDs,
                // before the weather row that names it.
                qvtest::StoreLocation(*db, location);
                weather.Append();
                weather.FieldByName("IDLocation").SetAsInteger(location);
                weather.FieldByName("Date").SetAsDateTime(date);
                weather.FieldByName("MorningWeather").SetAsInteger(3);
                weather.Post();
            }
        }
        // The clock always returns now. The purge runs during DataModuleCreate, which is why the
        // rows are written first.
        dm_ = std::make_unique<TdmQuorvane>(program_.Path(), [now] { return now; });
        dm_->DataModuleCreate();
    }
    std::vector<TDateTime> Dates() {
        std::vector<TDateTime> dates;
        // Switches the module's table to date order, so the dates come out sorted whatever order
        // the purge leaves behind.
        dm_->tblWeather.SetIndexName("IdxDate");
        dm_->tblWeather.First();
        while (!dm_->tblWeather.Eof()) {
            dates.push_back(dm_->tblWeather.FieldByName("Date").AsDateTime());
            dm_->tblWeather.Next();
        }
        return dates;
    }

    qvtest::ProgramFolder program_;
    std::unique_ptr<TdmQuorvane> dm_;
    // Midnight of a fixed day. Each test adds day fractions or times to it.
    const TDateTime today_ = EncodeDate(2024, 3, 10);
};

TEST_F(WeatherPurge, AnEmptyTableEndsWithTheLocationDateOrder) {
    Open({}, today_ + 0.5);
    // Even with no rows to purge, the open ends with IdxLocDate as the current index.
    EXPECT_EQ(dm_->tblWeather.IndexName(), "IdxLocDate");
    EXPECT_TRUE(dm_->tblWeather.IsEmpty());
}

TEST_F(WeatherPurge, PastDaysGoAndTodayStaysWhateverItsTime) {
    // One minute before midnight at the start of today_.
    const TDateTime yesterdayLate = today_ - 1 + EncodeTime(23, 59, 0, 0);
    Open({{1, today_ + 2},
          {1, yesterdayLate},
          {2, today_ + EncodeTime(15, 0, 0, 0)},
          {2, today_ - 5},
          {1, today_},
          {3, today_ - 400}},
         today_ + EncodeTime(8, 0, 0, 0));
    // With the clock at 08:00, the rows at today_ 00:00 and today_ 15:00 both stay, while
    // yesterday at 23:59, five days back and 400 days back all go. The cut is therefore midnight
    // of the clock's day, not the clock's time.
    EXPECT_THAT(Dates(),
                ::testing::ElementsAre(today_, today_ + EncodeTime(15, 0, 0, 0), today_ + 2));
}

TEST_F(WeatherPurge, EveryRowOfThePastGoes) {
    // The clock is near the end of today_, and the latest row is one day back, so all three rows
    // fall before today's midnight and are removed.
    Open({{1, today_ - 3}, {1, today_ - 2}, {2, today_ - 1}}, today_ + 0.99);
    EXPECT_TRUE(Dates().empty());
    EXPECT_EQ(dm_->tblWeather.IndexName(), "IdxDate");  // changed by Dates()
}

}  // namespace

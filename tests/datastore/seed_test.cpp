// The delivered states, time zones and links (datastore/sql/seed.sql): loads
// the schema and the file into a fresh database, as the build does, and checks
// what the program relies on: rows that fit the real table definitions, names
// that its lookups can find, links that point somewhere, copies that agree,
// rules that the time-zone editor can show and the conversion can read.

#include <sqlite3.h>

#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/table.h"
#include "platform/text_fold.h"
#include "tests/support/database_fixture.h"
#include "tests/support/seed_zones.h"

namespace {

const std::string kSourceDir = QUORVANE_SOURCE_DIR;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A statement's text without the blanks and "--" comment lines before it.
std::string WithoutLeadingComments(std::string text) {
    for (;;) {
        const auto start = text.find_first_not_of(" \t\r\n");
        if (start == std::string::npos) {
            return {};
        }
        if (text.compare(start, 2, "--") != 0) {
            return text.substr(start);
        }
        const auto end = text.find('\n', start);
        text = end == std::string::npos ? std::string() : text.substr(end + 1);
    }
}

// A test name made of the letters and digits of a row's name.
template <typename Info>
std::string TestNameOf(const Info& info) {
    std::string name;
    for (const char c : std::string(info.param.name)) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        }
    }
    return name;
}

struct StmtFinalize {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

using Row = std::vector<std::string>;

class SeedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Through the program's own layer: the schema's case-insensitive
        // indexes need its collation, and its unique indexes must accept the rows.
        db_ = qv::Database::Create(folder_ / "seed.db");
        db_->ExecuteScript("BEGIN;\n" + qvtest::ReadSchemaSql() + "\n;\n" +
                           ReadFile(kSourceDir + "/datastore/sql/seed.sql") + "\n;\nCOMMIT;");
    }

    sqlite3* Handle() const { return db_->Handle(); }

    // Every row of a query, each column as text (NULL as "<null>").
    std::vector<Row> Query(const std::string& sql) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(Handle(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(Handle()) << " in " << sql;
            return {};
        }
        const Stmt stmt(raw);
        std::vector<Row> rows;
        while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
            Row row;
            for (int i = 0; i < sqlite3_column_count(stmt.get()); ++i) {
                const auto* text = sqlite3_column_text(stmt.get(), i);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "<null>");
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // The first column of every row.
    std::vector<std::string> Column(const std::string& sql) {
        std::vector<std::string> values;
        for (const auto& row : Query(sql)) {
            values.push_back(row.at(0));
        }
        return values;
    }

    qvtest::TempFolder folder_{"/dev/shm"};
    std::unique_ptr<qv::Database> db_;
};

TEST_F(SeedTest, HoldsOnlyInsertsIntoTheThreeTables) {
    const std::string sql = ReadFile(kSourceDir + "/datastore/sql/seed.sql");
    const char* tail = sql.c_str();
    int statements = 0;
    while (*tail) {
        sqlite3_stmt* raw = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(Handle(), tail, -1, &raw, &tail), SQLITE_OK);
        if (!raw) {
            break;  // only comments and blanks were left
        }
        const Stmt stmt(raw);
        const std::string text = WithoutLeadingComments(sqlite3_sql(stmt.get()));
        EXPECT_THAT(text, ::testing::AnyOf(::testing::StartsWith("INSERT INTO \"tblStates\" ("),
                                           ::testing::StartsWith("INSERT INTO \"tblTZ\" ("),
                                           ::testing::StartsWith("INSERT INTO \"tblStateTZ\" (")))
            << text;
        ++statements;
    }
    EXPECT_GT(statements, 0);
}

// Read through the program's table layer: every value has its field's type
// and fits its size or range.
TEST_F(SeedTest, RowsFitTheTableDefinitions) {
    for (const char* name : {"tblStates", "tblTZ", "tblStateTZ"}) {
        SCOPED_TRACE(name);
        qv::Table table(name);
        table.SetDatabase(db_.get());
        table.Open();
        EXPECT_GT(table.RecordCount(), 0);
        for (table.First(); !table.Eof(); table.Next()) {
            for (int i = 0; i < table.FieldCount(); ++i) {
                const qv::Field& f = table.Fields(i);
                const qv::Value v = f.AsValue();
                switch (f.DataType()) {
                    case qv::FieldType::String:
                        ASSERT_TRUE(std::holds_alternative<std::string>(v)) << f.FieldName();
                        EXPECT_LE(qv::CharCount(f.AsString()), static_cast<std::size_t>(f.Size()))
                            << f.FieldName() << " " << f.AsString();
                        break;
                    case qv::FieldType::AutoInc:
                    case qv::FieldType::Integer:
                        ASSERT_TRUE(std::holds_alternative<std::int64_t>(v)) << f.FieldName();
                        break;
                    case qv::FieldType::Word:
                        ASSERT_TRUE(std::holds_alternative<std::int64_t>(v)) << f.FieldName();
                        EXPECT_TRUE(std::get<std::int64_t>(v) >= 0 &&
                                    std::get<std::int64_t>(v) <= 65535)
                            << f.FieldName();
                        break;
                    case qv::FieldType::Boolean:
                        ASSERT_TRUE(std::holds_alternative<std::int64_t>(v)) << f.FieldName();
                        EXPECT_TRUE(std::get<std::int64_t>(v) == 0 ||
                                    std::get<std::int64_t>(v) == 1)
                            << f.FieldName();
                        break;
                    default:
                        ADD_FAILURE()
                            << f.FieldName() << " has a type the delivered rows never use";
                }
            }
        }
    }
}

// The program finds states and zones by name without regard to case.
TEST_F(SeedTest, NamesAreUniqueWithoutRegardToCase) {
    for (const char* table : {"tblStates", "tblTZ"}) {
        SCOPED_TRACE(table);
        EXPECT_THAT(Column(std::string("SELECT \"Name\" FROM \"") + table +
                           "\" GROUP BY lower(\"Name\") HAVING count(*) > 1"),
                    ::testing::IsEmpty());
        EXPECT_THAT(Column(std::string("SELECT \"ID\" FROM \"") + table +
                           "\" WHERE \"Name\" IS NULL OR \"Name\" = '' OR length(\"Name\") > 50"),
                    ::testing::IsEmpty());
    }
}

TEST_F(SeedTest, EveryStateHasAZoneAndEveryZoneAState) {
    EXPECT_THAT(Column(R"(SELECT "Name" FROM "tblStates" WHERE "ID" NOT IN
                          (SELECT "IDState" FROM "tblStateTZ"))"),
                ::testing::IsEmpty());
    EXPECT_THAT(Column(R"(SELECT "Name" FROM "tblTZ" WHERE "ID" NOT IN
                          (SELECT "IDTZ" FROM "tblStateTZ"))"),
                ::testing::IsEmpty());
}

TEST_F(SeedTest, LinksPointToRowsAndCopyThem) {
    const std::string broken = R"(
        SELECT l."StateName", l."TZName" FROM "tblStateTZ" l
        LEFT JOIN "tblStates" s ON s."ID" = l."IDState"
        LEFT JOIN "tblTZ" z ON z."ID" = l."IDTZ"
        WHERE s."ID" IS NULL OR z."ID" IS NULL OR l."StateName" IS NOT s."Name"
           OR l."TZName" IS NOT z."Name" OR l."CountryCode" IS NOT s."CountryCode")";
    EXPECT_THAT(Query(broken), ::testing::IsEmpty());
    // A zone is linked to a state at most once (the unique index of the table).
    EXPECT_THAT(Query(R"(SELECT "IDState", "IDTZ" FROM "tblStateTZ"
                         GROUP BY "IDState", "IDTZ" HAVING count(*) > 1)"),
                ::testing::IsEmpty());
}

TEST_F(SeedTest, StatesAreTheFixedBuiltInRows) {
    // Country code 4 and type "c" belong to the countries the user adds.
    EXPECT_THAT(Query(R"(SELECT "Name" FROM "tblStates" WHERE "CountryCode" NOT IN (0, 1, 2, 3)
                         OR "Type" NOT IN ('s', 'p', 't') OR "IsEditable" IS NOT 0
                         OR "Abbreviation" IS NULL OR "Abbreviation" = ''
                         OR length("Abbreviation") > 10)"),
                ::testing::IsEmpty());
    // 50 states and DC; 5 inhabited territories; 6 states, 2 mainland and 4
    // other territories; 10 provinces and 3 territories.
    const std::vector<Row> expected = {{"0", "s", "51"}, {"1", "t", "5"},  {"2", "s", "6"},
                                       {"2", "t", "6"},  {"3", "p", "10"}, {"3", "t", "3"}};
    EXPECT_EQ(Query(R"(SELECT "CountryCode", "Type", count(*) FROM "tblStates"
                       GROUP BY "CountryCode", "Type" ORDER BY 1, 2)"),
              expected);
}

// Every value lies within the list or spin edit that the time-zone editor
// shows for its field, and a zone without daylight saving carries no rule.
TEST_F(SeedTest, RuleFieldsAreInTheEditorsRanges) {
    EXPECT_THAT(Column(R"(SELECT "Name" FROM "tblTZ" WHERE NOT (
        "IsEditable" IN (0, 1) AND "OffsetAhead" IN (0, 1) AND "OffsetHour" BETWEEN 0 AND 23
        AND "OffsetMinute" BETWEEN 0 AND 50 AND "UseDST" IN (0, 1) AND "FullName" <> ''
        AND length("FullName") <= 50 AND length("DSTName") <= 50
        AND "DSTOffsetAhead" IN (0, 1) AND "DSTOffsetHour" BETWEEN 0 AND 6
        AND "DSTOffsetMinute" IN (0, 30)
        AND "DSTStartWhich" BETWEEN 0 AND 4 AND "DSTEndWhich" BETWEEN 0 AND 4
        AND "DSTStartDOW" BETWEEN 0 AND 6 AND "DSTEndDOW" BETWEEN 0 AND 6
        AND "DSTStartMonth" BETWEEN 0 AND 11 AND "DSTEndMonth" BETWEEN 0 AND 11
        AND "DSTStartHour" BETWEEN 0 AND 23 AND "DSTEndHour" BETWEEN 0 AND 23
        AND "DSTStartMinute" IN (0, 10, 20, 30, 40, 50)
        AND "DSTEndMinute" IN (0, 10, 20, 30, 40, 50)))"),
                ::testing::IsEmpty());
    EXPECT_THAT(Column(R"(SELECT "Name" FROM "tblTZ" WHERE "UseDST" = 1 AND (
        "DSTName" = '' OR "DSTOffsetAhead" <> 0 OR "DSTOffsetHour" * 60 + "DSTOffsetMinute" = 0
        OR "DSTStartMonth" = "DSTEndMonth"))"),
                ::testing::IsEmpty());
    EXPECT_THAT(Column(R"(SELECT "Name" FROM "tblTZ" WHERE "UseDST" = 0 AND (
        "DSTName" <> '' OR "DSTOffsetHour" + "DSTOffsetMinute" + "DSTStartWhich" + "DSTStartDOW"
        + "DSTStartMonth" + "DSTStartHour" + "DSTStartMinute" + "DSTEndWhich" + "DSTEndDOW"
        + "DSTEndMonth" + "DSTEndHour" + "DSTEndMinute" <> 0))"),
                ::testing::IsEmpty());
}

struct KnownZone {
    const char* name;
    // OffsetAhead, OffsetHour, OffsetMinute, UseDST, DSTOffsetHour, DSTOffsetMinute,
    // then start and end: Which, DOW, Month, Hour, Minute.
    Row fields;
};

void PrintTo(const KnownZone& zone, std::ostream* os) {
    *os << zone.name;
}

class SeedKnownZoneTest : public SeedTest, public ::testing::WithParamInterface<KnownZone> {};

TEST_P(SeedKnownZoneTest, HasItsOffsetAndRule) {
    const KnownZone& zone = GetParam();
    const auto rows = Query(
        R"(SELECT "OffsetAhead", "OffsetHour", "OffsetMinute", "UseDST", "DSTOffsetHour",
           "DSTOffsetMinute", "DSTStartWhich", "DSTStartDOW", "DSTStartMonth", "DSTStartHour",
           "DSTStartMinute", "DSTEndWhich", "DSTEndDOW", "DSTEndMonth", "DSTEndHour",
           "DSTEndMinute" FROM "tblTZ" WHERE "Name" = ')" +
        std::string(zone.name) + "'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], zone.fields);
}

// The end of daylight saving is stored on the standard clock: the US 2:00
// daylight time is 1:00, Sydney's 3:00 is 2:00, Lord Howe's 2:00 is 1:30.
INSTANTIATE_TEST_SUITE_P(
    Rows, SeedKnownZoneTest,
    ::testing::Values(
        // second Sunday of March 2:00 to first Sunday of November 1:00
        KnownZone{
            "EST",
            {"1", "5", "0", "1", "1", "0", "1", "6", "2", "2", "0", "0", "6", "10", "1", "0"}},
        KnownZone{
            "NST",
            {"1", "3", "30", "1", "1", "0", "1", "6", "2", "2", "0", "0", "6", "10", "1", "0"}},
        KnownZone{"MST (no DST)",
                  {"1", "7", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        KnownZone{
            "HST",
            {"1", "10", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        // first Sunday of October 2:00 to first Sunday of April
        KnownZone{
            "AEST",
            {"0", "10", "0", "1", "1", "0", "0", "6", "9", "2", "0", "0", "6", "3", "2", "0"}},
        KnownZone{
            "LHST",
            {"0", "10", "30", "1", "0", "30", "0", "6", "9", "2", "0", "0", "6", "3", "1", "30"}},
        KnownZone{
            "ACST",
            {"0", "9", "30", "1", "1", "0", "0", "6", "9", "2", "0", "0", "6", "3", "2", "0"}},
        KnownZone{
            "AEST (no DST)",
            {"0", "10", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        KnownZone{
            "ACWST",
            {"0", "8", "45", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}}),
    [](const auto& known) { return TestNameOf(known); });

struct KnownState {
    const char* name;
    const char* abbreviation;
    // The state's zones in table order; the program preselects the first.
    std::vector<std::string> zones;
};

void PrintTo(const KnownState& state, std::ostream* os) {
    *os << state.name;
}

class SeedKnownStateTest : public SeedTest, public ::testing::WithParamInterface<KnownState> {};

TEST_P(SeedKnownStateTest, HasItsZonesMainOneFirst) {
    const KnownState& state = GetParam();
    EXPECT_EQ(Column(R"(SELECT "Abbreviation" FROM "tblStates" WHERE "Name" = ')" +
                     std::string(state.name) + "'"),
              std::vector<std::string>{state.abbreviation});
    EXPECT_EQ(Column(R"(SELECT z."Name" FROM "tblStateTZ" l JOIN "tblTZ" z ON z."ID" = l."IDTZ"
                        JOIN "tblStates" s ON s."ID" = l."IDState"
                        WHERE s."Name" = ')" +
                     std::string(state.name) + "' ORDER BY l.rowid"),
              state.zones);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SeedKnownStateTest,
    ::testing::Values(
        KnownState{"Arizona", "AZ", {"MST (no DST)", "MST"}}, KnownState{"Hawaii", "HI", {"HST"}},
        KnownState{"Texas", "TX", {"CST", "MST"}}, KnownState{"Indiana", "IN", {"EST", "CST"}},
        KnownState{"Tennessee", "TN", {"CST", "EST"}}, KnownState{"Idaho", "ID", {"MST", "PST"}},
        KnownState{"Alaska", "AK", {"AKST", "HST (Aleutian)"}},
        KnownState{"District of Columbia", "DC", {"EST"}},
        KnownState{"Puerto Rico", "PR", {"AST (no DST)"}}, KnownState{"Guam", "GU", {"ChST"}},
        KnownState{"New South Wales", "NSW", {"AEST", "ACST", "LHST"}},
        KnownState{"Queensland", "QLD", {"AEST (no DST)"}},
        KnownState{"Western Australia", "WA", {"AWST", "ACWST"}},
        KnownState{"Newfoundland and Labrador", "NL", {"NST", "AST"}},
        KnownState{"Saskatchewan", "SK", {"CST (no DST)", "MST"}},
        KnownState{"British Columbia", "BC", {"PST", "MST", "MST (no DST)"}},
        KnownState{"Quebec", "QC", {"EST", "AST", "AST (no DST)"}},
        KnownState{"Nunavut", "NU", {"EST", "CST", "MST", "EST (no DST)"}},
        KnownState{"Yukon", "YT", {"MST (no DST)"}}),
    [](const auto& known) { return TestNameOf(known); });

// zones.csv names the tzdata zone whose clock each delivered zone keeps; the
// conversion tests read it, so it must describe exactly the delivered rows.
TEST_F(SeedTest, ZoneCityFileMatchesTheDeliveredZones) {
    std::map<std::string, std::string> fileZones;  // ID -> Name
    std::set<std::string> cities;
    for (const qvtest::SeedZone& zone : qvtest::ReadSeedZones()) {
        EXPECT_FALSE(zone.city.empty()) << zone.id << " " << zone.name;
        cities.insert(zone.city);
        fileZones[zone.id] = zone.name;
    }
    std::map<std::string, std::string> delivered;
    for (const auto& row : Query(R"(SELECT "ID", "Name" FROM "tblTZ")")) {
        delivered[row[0]] = row[1];
    }
    EXPECT_EQ(fileZones, delivered);
    EXPECT_EQ(cities.size(), delivered.size()) << "one city per zone";
}

}  // namespace

namespace {

// The delivered trees: each a tree-state stream in UTF-8 after its marker
// line, with the "Unfiled" folder that new locations and unknown layers go to.
TEST(DeliveredTrees, BothTreesHaveTheirUnfiledFolder) {
    const qvtest::TempFolder folder;
    const auto db = qv::Database::Create(folder.Path() / "trees.db");
    db->ExecuteScript("BEGIN;\n" + qvtest::ReadSchemaSql() + "\n;\n" +
                      ReadFile(kSourceDir + "/datastore/sql/trees.sql") + "\n;\nCOMMIT;");
    for (const char* name : {"tvLocations", "tvLayers"}) {
        sqlite3_stmt* raw = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(db->Handle(), "SELECT \"Data\" FROM \"tblBlob\" WHERE \"Name\" = ?",
                               -1, &raw, nullptr),
            SQLITE_OK);
        const Stmt stmt(raw);
        sqlite3_bind_text(stmt.get(), 1, name, -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(stmt.get()), SQLITE_ROW) << name;
        const std::string data(static_cast<const char*>(sqlite3_column_blob(stmt.get(), 0)),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), 0)));
        EXPECT_EQ(data.rfind("#quorvane-tree-state 2 utf-8\r\n", 0), 0u) << name;
        // A top-level folder: no TAB before its markers.
        const bool unfiled = data.find("\n-2Unfiled\r\n") != std::string::npos ||
                             data.find("\n+1Unfiled\r\n") != std::string::npos;
        EXPECT_TRUE(unfiled) << name;
    }
}

}  // namespace

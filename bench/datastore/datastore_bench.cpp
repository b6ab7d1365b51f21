// The results table at the size of a long season of many places: appending
// 10,000 days, walking them in three orders and locating 1,000 by identity.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/table.h"
#include "tests/support/database_fixture.h"

namespace {

constexpr int kRows = 10000;

// On the system's temporary folder, not in memory: the fail-safe commits
// are part of what is measured.
using Folder = qvtest::TempFolder;

// One computed day, as the period calculation stores it.
void AppendDay(qv::Table& t, int i) {
    static const char* const kRatings[] = {"011", "012", "021", "022", "031", "032",
                                           "111", "112", "121", "122", "131", "132",
                                           "211", "212", "221", "222", "231", "232"};
    const int location = 1 + i % 20;
    t.Append();
    t.FieldByName("IDLocation").SetAsInteger(location);
    t.FieldByName("Date").SetAsDateTime(45000.0 + i / 20);
    t.FieldByName("SunRise").SetAsDateTime(45000.25 + i / 20);
    t.FieldByName("SunSet").SetAsDateTime(45000.75 + i / 20);
    t.FieldByName("MoonRise").SetAsDateTime(45000.4 + i / 20);
    t.FieldByName("MoonSet").SetAsDateTime(-1);
    t.FieldByName("SunUp").SetAsBoolean(true);
    t.FieldByName("MoonUp").SetAsBoolean(true);
    t.FieldByName("MoonIndex").SetAsInteger(1 + i % 8);
    t.FieldByName("MoonAge").SetAsFloat(i % 29 + 0.5);
    t.FieldByName("Major1").SetAsDateTime(0.3);
    t.FieldByName("Major2").SetAsDateTime(0.8);
    t.FieldByName("Minor1").SetAsDateTime(0.05);
    t.FieldByName("Minor2").SetAsDateTime(0.55);
    t.FieldByName("Peak0").SetAsInteger(1);
    t.FieldByName("LocationName").SetAsString("Lake number " + std::to_string(location));
    for (int k = 0; k < 18; ++k) {
        t.FieldByName(kRatings[k]).SetAsInteger((i + k) % 5);
    }
    t.FieldByName("Chance").SetAsInteger(i % 5);
    t.Post();
}

// A new database with the program's schema, opened as the program opens it
// (exclusively, fail-safe writes).
std::unique_ptr<qv::Database> NewDatabase(const Folder& folder) {
    const std::string file = folder / "Quorvane.db";
    qv::Database::Create(file)->ExecuteScript(qvtest::ReadSchemaSql());
    return qv::Database::Open(file);
}

// The results table of a new database, open.
struct ResultsTable {
    Folder folder;
    std::unique_ptr<qv::Database> db = NewDatabase(folder);
    qv::Table results{"tblResults"};
    ResultsTable() {
        results.SetDatabase(db.get());
        results.Open();
    }
};

std::unique_ptr<ResultsTable> MakeFilled() {
    auto f = std::make_unique<ResultsTable>();
    qv::Savepoint all(*f->db);
    for (int i = 0; i < kRows; ++i) {
        AppendDay(f->results, i);
    }
    all.Release();
    return f;
}

// Each post its own fail-safe transaction, as the program writes.
void BM_Append10000_EachPostCommitted(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ResultsTable fresh;
        state.ResumeTiming();
        for (int i = 0; i < kRows; ++i) {
            AppendDay(fresh.results, i);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Append10000_EachPostCommitted)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same rows in one savepoint: what a caller that groups writes gets.
void BM_Append10000_OneSavepoint(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ResultsTable fresh;
        state.ResumeTiming();
        qv::Savepoint all(*fresh.db);
        for (int i = 0; i < kRows; ++i) {
            AppendDay(fresh.results, i);
        }
        all.Release();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Append10000_OneSavepoint)->Unit(benchmark::kMillisecond)->Iterations(3);

void Walk(benchmark::State& state, const char* index) {
    static const std::unique_ptr<ResultsTable> filled = MakeFilled();
    qv::Table& t = filled->results;
    for (auto _ : state) {
        t.SetIndexName(index);
        double sum = 0;
        int rows = 0;
        t.First();
        while (!t.Eof()) {
            sum += t.FieldByName("Date").AsDateTime() + t.FieldByName("Chance").AsInteger();
            ++rows;
            t.Next();
        }
        benchmark::DoNotOptimize(sum);
        if (rows != kRows) {
            state.SkipWithError("wrong row count");
        }
        t.SetIndexName("");  // the next iteration reads the order afresh
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
void BM_Walk10000_IdxDLC(benchmark::State& state) {
    Walk(state, "IdxDLC");
}
void BM_Walk10000_IdxLCD(benchmark::State& state) {
    Walk(state, "IdxLCD");
}
void BM_Walk10000_RCLD(benchmark::State& state) {
    Walk(state, "RCLD");
}
BENCHMARK(BM_Walk10000_IdxDLC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Walk10000_IdxLCD)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Walk10000_RCLD)->Unit(benchmark::kMillisecond);

void BM_Locate1000ById(benchmark::State& state) {
    static const std::unique_ptr<ResultsTable> filled = MakeFilled();
    qv::Table& t = filled->results;
    t.SetIndexName("IdxDLC");
    for (auto _ : state) {
        for (int k = 0; k < 1000; ++k) {
            const std::int64_t id = 1 + (k * 7919) % kRows;
            if (!t.Locate("ID", qv::Value{id}) || t.RecNo() == 0) {
                state.SkipWithError("not found");
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Locate1000ById)->Unit(benchmark::kMillisecond);

}  // namespace

// ---------------------------------------------- what the indexes cost
//
// The writes of the results table with the indexes the schema has, and with
// the nine more that version 2 of the schema had (the six descending copies
// of the sort orders, one on ID beside the row id, one on IDLocation and one
// on LocationName), over 100,000 rows: storing 1,000 days, rewriting every
// Chance, deleting one place's 1,000 days, and walking a reverse order.
// Argument 1: with version 2's indexes.

constexpr int kManyRows = 100000;

// A database of kManyRows days of 100 places, with or without version 2's
// indexes, made once for each and copied for every measurement.
std::string ManyRowsFile(bool VersionTwo) {
    static Folder folder;
    const std::string file = folder / (VersionTwo ? "two.db" : "three.db");
    if (!std::filesystem::exists(file)) {
        auto db = qv::Database::Create(file);
        db->ExecuteScript(qvtest::ReadSchemaSql());
        if (VersionTwo) {
            db->ExecuteScript(qvtest::kVersionTwoResultIndexes);
        }
        db->ExecuteScript(R"sql(
            BEGIN;
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)
              INSERT INTO "tblLocations" ("ID", "Name") SELECT i, 'Lake ' || i FROM n;
            WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
              INSERT INTO "tblResults" ("IDLocation", "Date", "LocationName", "Chance", "011",
                                        "111", "SunRise", "SunSet", "MoonIndex")
              SELECT 1 + i % 100, 40000 + i / 100, 'Lake ' || (1 + i % 100), i % 5, i % 5,
                     (i / 7) % 5, 40000.25 + i / 100, 40000.75 + i / 100, 1 + i % 8 FROM n;
            COMMIT;
        )sql");
    }
    return file;
}

// A fresh copy of the database, open as the program opens it.
struct ManyRows {
    Folder folder;
    std::unique_ptr<qv::Database> db;
    explicit ManyRows(bool VersionTwo) {
        std::filesystem::copy_file(ManyRowsFile(VersionTwo), folder / "Quorvane.db");
        db = qv::Database::Open(folder / "Quorvane.db");
    }
    void Run(const std::string& Sql) {
        qv::Savepoint one(*db);
        db->Cached(Sql).Run();
        one.Release();
    }
};

void BM_Indexes_Store1000Days(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ManyRows rows(state.range(0) != 0);
        qv::Table results("tblResults");
        results.SetDatabase(rows.db.get());
        results.Open();
        state.ResumeTiming();
        qv::Savepoint all(*rows.db);
        for (int i = 0; i < 1000; ++i) {
            AppendDay(results, 2000000 + i * 20);  // days of later years
        }
        all.Release();
    }
}
BENCHMARK(BM_Indexes_Store1000Days)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Indexes_RewriteChance(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ManyRows rows(state.range(0) != 0);
        state.ResumeTiming();
        rows.Run("UPDATE \"tblResults\" SET \"Chance\" = \"111\"");
    }
}
BENCHMARK(BM_Indexes_RewriteChance)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Indexes_DeleteAPlace(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ManyRows rows(state.range(0) != 0);
        state.ResumeTiming();
        rows.Run("DELETE FROM \"tblResults\" WHERE \"IDLocation\" = 7");
    }
}
BENCHMARK(BM_Indexes_DeleteAPlace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reverse of "Order: Chances, Location, Date": read off its own
// descending index (version 2), or off the ascending one backwards.
void BM_Indexes_ReadReverseOrder(benchmark::State& state) {
    ManyRows rows(state.range(0) != 0);
    qv::Table results("tblResults");
    results.SetDatabase(rows.db.get());
    if (state.range(0) == 0) {
        results.DefineOrder(
            qv::IndexDef{"RCLD", {{"Chance", true}, {"LocationName", true}, {"Date", true}}});
    }
    results.Open();
    for (auto _ : state) {
        results.SetIndexName("RCLD");
        benchmark::DoNotOptimize(results.RecordCount());
        results.SetIndexName("");
    }
}
BENCHMARK(BM_Indexes_ReadReverseOrder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

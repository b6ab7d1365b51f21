// The checks that find a database whose schema or rows are not whole: the
// schema compared with the one this version makes, and the rows that name
// a row that is not stored.

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datastore/program_database.h"
#include "platform/sqlite_db.h"
#include "references.h"
#include "references_sql.h"
#include "schema_sql.h"

namespace {

// One part of a schema that the program relies on, as it compares: a
// column, an index or a trigger, and its definition.
struct TSchemaPart {
    std::string Named;       // as a message names it
    std::string Definition;  // equal in two schemas when the part is the same
};

// Keyed so that the parts come in the order in which a message names
// them: columns, indexes, triggers, each in name order.
using TSchemaParts = std::map<std::string, TSchemaPart>;

std::string Quoted(const std::string& Name) {
    return "\"" + Name + "\"";
}

// The rows of a statement's first columns, as texts.
std::vector<std::vector<std::string>> Rows(qv::Database& DB, const std::string& Sql,
                                           const std::vector<std::string>& Values = {}) {
    qv::Statement& s = DB.Cached(Sql);
    for (std::size_t i = 0; i < Values.size(); ++i) {
        s.Bind(static_cast<int>(i) + 1, Values[i]);
    }
    std::vector<std::vector<std::string>> rows;
    while (s.Step()) {
        std::vector<std::string>& row = rows.emplace_back();
        for (int c = 0; c < s.ColumnCount(); ++c) {
            row.push_back(s.ColumnText(c));
        }
    }
    s.Reset();
    return rows;
}

// SQL text with every run of white space one blank: the same trigger
// written out again compares equal.
std::string Normalised(const std::string& Sql) {
    std::istringstream words(Sql);
    std::string word, text;
    while (words >> word) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

void ReadColumns(qv::Database& DB, TSchemaParts& Parts) {
    for (const auto& table : Rows(DB,
                                  "SELECT name FROM sqlite_schema WHERE type = 'table' AND "
                                  "name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY name")) {
        const std::string& name = table[0];
        Parts["1 " + name] = {"the table " + Quoted(name), "table"};
        for (const auto& column :
             Rows(DB, "SELECT name, upper(type), pk FROM pragma_table_info(?1)", {name})) {
            Parts["1 " + name + "." + column[0]] = {
                "the column " + Quoted(column[0]) + " of " + Quoted(name),
                column[1] + (column[2] != "0" ? " PRIMARY KEY" : "")};
        }
    }
}

// An index's table, uniqueness and key columns with their direction. The
// collation of a column is not compared: early databases of version 1 were
// made with state names unique with regard to case, and are sound.
void ReadIndexes(qv::Database& DB, TSchemaParts& Parts) {
    for (const auto& index : Rows(DB,
                                  "SELECT i.name, i.tbl_name, l.\"unique\" FROM sqlite_schema AS i "
                                  "JOIN pragma_index_list(i.tbl_name) AS l ON l.name = i.name "
                                  "WHERE i.type = 'index' AND i.sql IS NOT NULL ORDER BY i.name")) {
        std::string definition = index[1] + (index[2] != "0" ? " UNIQUE (" : " (");
        for (const auto& column : Rows(DB,
                                       "SELECT name, \"desc\" FROM pragma_index_xinfo(?1) "
                                       "WHERE key = 1 ORDER BY seqno",
                                       {index[0]})) {
            definition += Quoted(column[0]) + (column[1] != "0" ? " DESC, " : ", ");
        }
        Parts["2 " + index[0]] = {"the index " + Quoted(index[0]), definition + ")"};
    }
}

void ReadTriggers(qv::Database& DB, TSchemaParts& Parts) {
    for (const auto& trigger : Rows(DB,
                                    "SELECT name, tbl_name, sql FROM sqlite_schema WHERE type = "
                                    "'trigger' ORDER BY name")) {
        Parts["3 " + trigger[0]] = {"the trigger " + Quoted(trigger[0]),
                                    trigger[1] + ": " + Normalised(trigger[2])};
    }
}

TSchemaParts PartsOf(qv::Database& DB) {
    TSchemaParts parts;
    ReadColumns(DB, parts);
    ReadIndexes(DB, parts);
    ReadTriggers(DB, parts);
    return parts;
}

// The schema of kSchemaVersion, as a new database gets it.
const TSchemaParts& ExpectedParts() {
    static const TSchemaParts parts = [] {
        const std::unique_ptr<qv::Database> made = qv::Database::CreateInMemory();
        made->ExecuteScript(std::string(kSchemaSql) + "\n;\n" + kReferencesSql);
        return PartsOf(*made);
    }();
    return parts;
}

// "A", "A and B", "A, B and C"; past three, the first three and how many more.
std::string Listed(const std::vector<std::string>& Items) {
    constexpr std::size_t kNamed = 3;
    const std::size_t named = Items.size() > kNamed ? kNamed : Items.size();
    std::string text;
    for (std::size_t i = 0; i < named; ++i) {
        const bool last = i + 1 == named && Items.size() <= kNamed;
        text += (i == 0 ? "" : last ? " and " : ", ") + Items[i];
    }
    if (Items.size() > kNamed) {
        text += " and " + std::to_string(Items.size() - kNamed) + " more";
    }
    return text;
}

[[noreturn]] void Damaged(const qv::Database& DB, const std::string& Found,
                          const std::vector<std::string>& Items) {
    throw qv::DatabaseError("The database file \"" + DB.Path() + "\" is damaged: " + Found,
                            qv::DatabaseProblem::Damaged,
                            Items.size() > 1 ? Items : std::vector<std::string>{});
}

}  // namespace

void CheckSchema(qv::Database& DB) {
    const TSchemaParts found = PartsOf(DB);
    std::vector<std::string> lacking;
    for (const auto& [key, part] : ExpectedParts()) {
        const auto it = found.find(key);
        if (it == found.end()) {
            lacking.push_back(part.Named);
        } else if (it->second.Definition != part.Definition) {
            lacking.push_back(part.Named + " as this version defines it");
        }
    }
    if (!lacking.empty()) {
        Damaged(DB, "its schema lacks " + Listed(lacking) + ".", lacking);
    }
}

void CheckReferences(qv::Database& DB) {
    std::vector<std::string> faults, counts;
    std::int64_t total = 0;
    for (const datastore_references::TReference& r : datastore_references::kReferences) {
        qv::Statement& count = DB.Cached("SELECT count(*) FROM " + qv::QuoteIdentifier(r.Table) +
                                         " WHERE " + datastore_references::NamesNothing(r));
        const std::int64_t n = count.Step() ? count.ColumnInt(0) : 0;
        count.Reset();
        if (n == 0) {
            continue;
        }
        total += n;
        const std::string rows = std::to_string(n) + " " + (n == 1 ? r.Row : r.Rows);
        faults.push_back(rows + (n == 1 ? " names a " : " name a ") + r.Kind +
                         " that is not stored.");
        counts.push_back(rows + " (a " + std::string(r.Kind) + ")");
    }
    if (faults.size() == 1) {
        Damaged(DB, faults.front(), faults);
    }
    if (!faults.empty()) {
        Damaged(DB,
                std::to_string(total) +
                    " of its rows name rows that are not stored: " + Listed(counts) + ".",
                faults);
    }
}

// Texts assigned to the fields of a table of every type, as edits and
// imported values reach them: stored, read back and filtered on.
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "platform/exception.h"
#include "platform/sqlite_db.h"
#include "platform/table.h"

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE "Items" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Name" VARCHAR(8),
  "Count" INTEGER,
  "Small" WORD,
  "Flag" BOOLEAN,
  "Amount" FLOAT,
  "When" DATETIME,
  "Data" BLOB
);
)sql";

struct Store {
    Store() {
        const std::string file = (qvfuzz::WorkFolder() / "fields.db").string();
        std::filesystem::remove(file);
        db = qv::Database::Create(file);
        db->ExecuteScript(kSchema);
        // Every run starts from nothing and no run needs its rows kept.
        db->ExecuteScript("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;");
        items.SetDatabase(db.get());
        items.Open();
    }
    std::unique_ptr<qv::Database> db;
    qv::Table items{"Items"};
};

Store& TheStore() {
    static Store store;
    return store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::Table& items = TheStore().items;
    const std::string text(qvfuzz::AsText(data, size));
    items.Append();
    for (int i = 0; i < items.FieldCount(); ++i) {
        qv::Field& field = items.Fields(i);
        if (field.DataType() == qv::FieldType::AutoInc) {
            continue;
        }
        try {
            field.SetAsString(text);
            (void)field.AsString();
        } catch (const Exception&) {
        }
    }
    bool posted = false;
    try {
        items.Post();
        posted = true;
        for (int i = 0; i < items.FieldCount(); ++i) {
            // A stored value reads back as text that can be assigned again
            // (an empty value reads as "", which no number field takes).
            qv::Field& field = items.Fields(i);
            const std::string stored = field.AsString();
            if (field.DataType() != qv::FieldType::AutoInc && !field.IsNull()) {
                items.Edit();
                field.SetAsString(stored);
                qvfuzz::Require(field.AsString() == stored);
                items.Cancel();
            }
        }
    } catch (const Exception&) {
        // A text that was stored must be assignable again.
        qvfuzz::Require(!posted);
        items.Cancel();
    }
    if (posted) {
        items.Delete();
    }
    return 0;
}

/*
 * Checks how qv::Database treats files it must not change. Open refuses an empty or damaged file
 * with a DatabaseError and leaves it byte for byte as it was, with no journal, while a sound file
 * opens. Hold opens a file for reading, keeps a later Open out with DatabaseProblem::InUse and
 * writes nothing. Hold refuses a file as Open does: InUse while another connection has it open,
 * and TooNew when the file's user_version is above the newest version the caller passes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/sqlite_db.h"
#include "tests/support/temp_folder.h"

namespace {

// Reads the whole file as raw bytes so it can be compared before and after.
std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Overwrite(const std::string& file, std::streamoff at, const std::string& bytes) {
    // Opening with in | out keeps the existing file without truncating it, so only the bytes at
    // the given offset change.
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(at);
    io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A refused file is refused before anything is written to it.
class RefusedDatabase : public ::testing::Test {
  protected:
    // Returns Open's error text, or an empty string when the file opens.
    std::string OpenError(const std::string& file) {
        try {
            qv::Database::Open(file);
        } catch (const qv::DatabaseError& e) {
            return e.what();
        }
        return {};
    }
    qvtest::TempFolder folder_;
};

TEST_F(RefusedDatabase, AnEmptyFileIsDamagedAndStaysEmpty) {
    const std::string file = folder_ / "empty.db";
    std::ofstream(file).close();
    EXPECT_NE(OpenError(file).find("is damaged"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST_F(RefusedDatabase, ADamagedFileIsNotWrittenTo) {
    const std::string file = folder_ / "damaged.db";
    {
        auto db = qv::Database::Create(file);
        // 2000 rows of 100-digit text, each number padded with zeros by printf('%0100d', i), come
        // to about 200000 bytes. The table therefore fills many pages beyond the first.
        db->ExecuteScript(
            "CREATE TABLE t (a TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
            "SELECT i + 1 FROM n WHERE i < 2000) INSERT INTO t SELECT "
            "printf('%0100d', i) FROM n;");
    }
    // The header stays sound; a page of the table does not.
    Overwrite(file, 2 * 4096 + 8, std::string(64, '\xFF'));
    // Taken after the damage, so the final comparison shows that Open itself wrote nothing.
    const std::string before = Bytes(file);
    try {
        qv::Database::Open(file);
        ADD_FAILURE() << "opened";
    } catch (const qv::DatabaseError& e) {
        // Said in one line; every fault the check found is in the details.
        EXPECT_EQ(e.Problem(), qv::DatabaseProblem::Damaged);
        // The one-line message carries the number of faults, which must equal the size of
        // Details().
        EXPECT_EQ(e.Message(), "The database file \"" + file +
                                   "\" is damaged: the check of its pages found " +
                                   std::to_string(e.Details().size()) + " faults.");
        // There must be more than one fault, and each one must be a single line with no "***".
        EXPECT_GT(e.Details().size(), 1u);
        for (const std::string& fault : e.Details()) {
            EXPECT_EQ(fault.find('\n'), std::string::npos);
            EXPECT_EQ(fault.find("***"), std::string::npos);
        }
    }
    EXPECT_EQ(Bytes(file), before);
    // No journal file may be left behind either.
    EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
}

TEST_F(RefusedDatabase, ASoundFileOpens) {
    const std::string file = folder_ / "sound.db";
    qv::Database::Create(file)->ExecuteScript("CREATE TABLE t (a TEXT);");
    EXPECT_TRUE(qv::Database::Open(file)->TableExists("t"));
}

// A file held to be copied: nobody else gets in, and nothing is written to
// it, not even the header's change counter.
TEST(HeldDatabase, KeepsOthersOutAndTheFileByteForByte) {
    qvtest::TempFolder folder;
    const std::string file = folder / "held.db";
    // user_version 2 matches the newest version that Hold is given below.
    qv::Database::Create(file)->ExecuteScript(
        "CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('x'); PRAGMA user_version = 2;");
    const std::string before = Bytes(file);
    {
        const auto held = qv::Database::Hold(file, 2);
        EXPECT_TRUE(held->TableExists("t"));
        try {
            qv::Database::Open(file);
            ADD_FAILURE() << "opened while held";
        } catch (const qv::DatabaseError& e) {
            EXPECT_EQ(e.Problem(), qv::DatabaseProblem::InUse);
        }
    }
    // The file must be unchanged byte for byte, header included.
    EXPECT_TRUE(Bytes(file) == before);
    EXPECT_FALSE(std::filesystem::exists(file + "-journal"));

    // It is refused as Open refuses it: in use, or newer than known.
    const auto problem = [&file](int Newest) {
        try {
            qv::Database::Hold(file, Newest);
        } catch (const qv::DatabaseError& e) {
            return e.Problem();
        }
        return qv::DatabaseProblem::Other;
    };
    {
        // This connection keeps the file open while Hold is tried.
        const auto open = qv::Database::Open(file);
        EXPECT_EQ(problem(2), qv::DatabaseProblem::InUse);
    }
    // The file's user_version is 2, which is newer than the 1 passed as newest.
    EXPECT_EQ(problem(1), qv::DatabaseProblem::TooNew);
}

}  // namespace

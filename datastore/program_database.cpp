#include "datastore/program_database.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/sqlite_db.h"

namespace {

// Closes a file descriptor when it goes.
class TFileHandle {
  public:
    explicit TFileHandle(int Fd) : Fd_(Fd) {}
    ~TFileHandle() {
        if (Fd_ >= 0) {
            ::close(Fd_);
        }
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Get() const { return Fd_; }
    // Closes now; false when the close reports an error.
    bool Close() {
        const int fd = Fd_;
        Fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int Fd_;
};

[[noreturn]] void Fail(const std::string& File, const std::string& Why,
                       qv::DatabaseProblem Problem = qv::DatabaseProblem::Other) {
    throw qv::DatabaseError("The database \"" + File + "\" could not be made: " + Why, Problem);
}

bool WriteAll(int Fd, const char* Data, std::size_t Size) {
    while (Size > 0) {
        const ssize_t written = ::write(Fd, Data, Size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        Data += written;
        Size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Copies all of Source into Target; false on any read or write error.
bool CopyAll(int Source, int Target) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(Source, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (!WriteAll(Target, buffer.data(), static_cast<std::size_t>(got))) {
            return false;
        }
    }
}

// Gives Temporary the name File unless something has that name already:
// false then, and Temporary stays.
bool PlaceWithoutReplacing(const std::string& Temporary, const std::string& File) {
    if (::renameat2(AT_FDCWD, Temporary.c_str(), AT_FDCWD, File.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    // A file system without that kind of rename: a hard link is made only
    // when the name is free, just the same.
    if (::link(Temporary.c_str(), File.c_str()) == 0) {
        ::unlink(Temporary.c_str());
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    Fail(File, std::strerror(errno));
}

void SyncFolder(const std::filesystem::path& Folder) {
    const TFileHandle folder(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0) {
        ::fsync(folder.Get());
    }
}

// Makes File's folder, user-only, when it is not there.
void MakeDataFolder(const std::filesystem::path& File) {
    namespace fs = std::filesystem;
    const fs::path folder = File.parent_path();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        if (!fs::create_directories(folder, ec) && !fs::is_directory(folder)) {
            Fail(File.string(), "the folder cannot be made (" + ec.message() + ").");
        }
        ::chmod(folder.c_str(), 0700);  // the option table holds connection passwords
    }
}

// A whole copy of Source, on the disk, under a temporary name beside File
// (user-only); returns that name.
std::string WriteCopyBeside(const std::string& File, int Source) {
    std::string temporary =
        (std::filesystem::path(File).parent_path() / ".Quorvane.db.new-XXXXXX").string();
    TFileHandle target(::mkostemp(temporary.data(), O_CLOEXEC));
    if (target.Get() < 0) {
        Fail(File, std::strerror(errno));
    }
    ::fchmod(target.Get(), 0600);
    const bool written = CopyAll(Source, target.Get()) && ::fsync(target.Get()) == 0;
    const int copyError = errno;
    if (!written || !target.Close()) {
        const int error = written ? errno : copyError;
        ::unlink(temporary.c_str());
        Fail(File, std::strerror(error));
    }
    return temporary;
}

// Gives the copy Temporary the name File unless something has that name
// already (then the copy goes); true when it did.
bool PlaceCopy(const std::string& Temporary, const std::string& File) {
    bool placed = false;
    try {
        placed = PlaceWithoutReplacing(Temporary, File);
    } catch (...) {
        ::unlink(Temporary.c_str());
        throw;
    }
    if (!placed) {
        ::unlink(Temporary.c_str());  // another program made it meanwhile
        return false;
    }
    SyncFolder(std::filesystem::path(File).parent_path());
    return true;
}

bool Exists(const std::string& File) {
    std::error_code ec;
    return std::filesystem::symlink_status(File, ec).type() !=
           std::filesystem::file_type::not_found;
}

std::string ReadAll(const std::string& File) {
    std::ifstream in(File, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return in || in.eof() ? bytes.str() : std::string();
}

// Renames the earlier database to a name of its own beside it that says
// where it went; that name, or empty when it cannot be renamed.
std::string KeepEarlier(const std::string& Earlier) {
    for (int n = 1; n <= 100; ++n) {
        const std::string name =
            Earlier + kCarriedOverSuffix + (n == 1 ? std::string() : "-" + std::to_string(n));
        if (::renameat2(AT_FDCWD, Earlier.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            SyncFolder(std::filesystem::path(Earlier).parent_path());
            return name;
        }
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

}  // namespace

bool MakeProgramDatabase(const std::string& File, const std::string& Delivered) {
    if (Exists(File)) {
        return false;  // the user's, whatever it holds
    }
    MakeDataFolder(File);
    const TFileHandle source(::open(Delivered.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.Get() < 0) {
        Fail(File,
             "the delivered database \"" + Delivered + "\" cannot be read (" +
                 std::strerror(errno) + ").",
             qv::DatabaseProblem::Missing);
    }
    return PlaceCopy(WriteCopyBeside(File, source.Get()), File);
}

TCarriedOver CarryOverProgramDatabase(const std::string& File, const std::string& Earlier) {
    if (Earlier.empty() || Exists(File) || !Exists(Earlier)) {
        return {};
    }
    const auto fail = [&](const std::string& Why, qv::DatabaseProblem Problem) {
        throw qv::DatabaseError(
            "The database \"" + Earlier +
                "\" that an earlier build kept could not be carried over to \"" + File +
                "\": " + Why,
            Problem);
    };
    // Held exclusively while it is copied, and never written: no other
    // program uses it meanwhile, a journal left by a crash has been rolled
    // back, so the file itself is the whole database, and the file kept
    // afterwards is byte for byte the one the earlier build left. Damaged,
    // newer or in use: it is refused as the program's own would be.
    std::unique_ptr<qv::Database> earlier;
    try {
        earlier = qv::Database::Hold(Earlier, kSchemaVersion);
    } catch (const qv::DatabaseError& e) {
        fail(e.Message(), e.Problem());
    }
    MakeDataFolder(File);
    const TFileHandle source(::open(Earlier.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.Get() < 0) {
        fail(std::strerror(errno), qv::DatabaseProblem::Other);
    }
    const std::string temporary = WriteCopyBeside(File, source.Get());
    // The copy is checked before it counts: the same bytes, and a database
    // that opens.
    std::string problem;
    qv::DatabaseProblem kind = qv::DatabaseProblem::Other;
    if (ReadAll(temporary) != ReadAll(Earlier)) {
        problem = "the copy differs from the file.";
    } else {
        try {
            qv::Database::Open(temporary, kSchemaVersion);
        } catch (const qv::DatabaseError& e) {
            problem = e.Message();
            kind = e.Problem();
        }
    }
    if (!problem.empty()) {
        ::unlink(temporary.c_str());
        fail(problem, kind);
    }
    if (!PlaceCopy(temporary, File)) {
        return {};  // another program made one meanwhile: that one is the user's
    }
    earlier.reset();
    return TCarriedOver{Earlier, KeepEarlier(Earlier)};
}

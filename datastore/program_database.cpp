#include "datastore/program_database.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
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

}  // namespace

bool MakeProgramDatabase(const std::string& File, const std::string& Delivered) {
    namespace fs = std::filesystem;
    const fs::path file(File);
    std::error_code ec;
    if (fs::symlink_status(file, ec).type() != fs::file_type::not_found) {
        return false;  // the user's, whatever it holds
    }
    const fs::path folder = file.parent_path();
    if (!fs::is_directory(folder, ec)) {
        if (!fs::create_directories(folder, ec) && !fs::is_directory(folder)) {
            Fail(File, "the folder cannot be made (" + ec.message() + ").");
        }
        ::chmod(folder.c_str(), 0700);  // the option table holds connection passwords
    }
    const TFileHandle source(::open(Delivered.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.Get() < 0) {
        Fail(File,
             "the delivered database \"" + Delivered + "\" cannot be read (" +
                 std::strerror(errno) + ").",
             qv::DatabaseProblem::Missing);
    }
    std::string temporary = (folder / ".Quorvane.db.new-XXXXXX").string();
    TFileHandle target(::mkostemp(temporary.data(), O_CLOEXEC));
    if (target.Get() < 0) {
        Fail(File, std::strerror(errno));
    }
    ::fchmod(target.Get(), 0600);
    const bool written = CopyAll(source.Get(), target.Get()) && ::fsync(target.Get()) == 0;
    const int copyError = errno;
    if (!written || !target.Close()) {
        const int error = written ? errno : copyError;
        ::unlink(temporary.c_str());
        Fail(File, std::strerror(error));
    }
    bool placed = false;
    try {
        placed = PlaceWithoutReplacing(temporary, File);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    if (!placed) {
        ::unlink(temporary.c_str());  // another program made it meanwhile
        return false;
    }
    SyncFolder(folder);
    return true;
}

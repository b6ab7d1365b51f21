// The record of a clean close that the program keeps beside its database
// while it is closed (program_database.h).

#include "datastore/program_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

namespace {

// The record's first line: what the file is.
constexpr const char* kRecordTitle = "Quorvane database closed cleanly\n";
// The pages whose digest the record keeps: the header page, the last page
// and as many as this spread between (those a damage outside the program
// would most likely touch, at the cost of reading a few pages).
constexpr std::int64_t kPagesBetween = 14;

// Closes a file descriptor when it goes.
class TFd {
  public:
    explicit TFd(int Fd) : Fd_(Fd) {}
    ~TFd() {
        if (Fd_ >= 0) {
            ::close(Fd_);
        }
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return Fd_; }

  private:
    int Fd_;
};

bool ReadAt(int Fd, void* Buffer, std::size_t Size, off_t At) {
    auto* bytes = static_cast<char*>(Buffer);
    while (Size > 0) {
        const ssize_t got = ::pread(Fd, bytes, Size, At);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        bytes += got;
        Size -= static_cast<std::size_t>(got);
        At += got;
    }
    return true;
}

std::uint32_t BigEndian(const unsigned char* Bytes, int Count) {
    std::uint32_t value = 0;
    for (int i = 0; i < Count; ++i) {
        value = (value << 8) | Bytes[i];
    }
    return value;
}

// What the record keeps of File as it is now; none when it is no database
// file that can be read.
std::optional<std::string> Fingerprint(const std::string& File) {
    const TFd fd(::open(File.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    unsigned char header[100];
    if (!ReadAt(fd.Get(), header, sizeof header, 0) ||
        std::memcmp(header, "SQLite format 3", 16) != 0) {
        return std::nullopt;
    }
    // The page size, 512 to 65536 (stored as 1), and the change counter
    // that every transaction a connection commits moves on.
    const std::uint32_t stored = BigEndian(header + 16, 2);
    const std::int64_t pageSize = stored == 1 ? 65536 : stored;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) {
        return std::nullopt;
    }
    const std::int64_t pages = std::max<std::int64_t>(1, st.st_size / pageSize);
    std::set<std::int64_t> sampled{1, pages};
    for (std::int64_t i = 1; i <= kPagesBetween; ++i) {
        sampled.insert(1 + (pages - 1) * i / (kPagesBetween + 1));
    }
    QCryptographicHash digest(QCryptographicHash::Sha256);
    std::vector<char> page(static_cast<std::size_t>(pageSize));
    for (const std::int64_t number : sampled) {
        if (!ReadAt(fd.Get(), page.data(), page.size(), (number - 1) * pageSize)) {
            return std::nullopt;
        }
        digest.addData(QByteArrayView(page.data(), static_cast<qsizetype>(page.size())));
    }
    std::ostringstream text;
    text << "size " << st.st_size << "\n"
         << "modified " << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec << "\n"
         << "counter " << BigEndian(header + 24, 4) << "\n"
         << "pages " << digest.result().toHex().toStdString() << "\n";
    return text.str();
}

std::string RecordOf(const std::string& File) {
    return File + kCleanCloseSuffix;
}

void SyncFolderOf(const std::string& File) {
    const TFd folder(::open(std::filesystem::path(File).parent_path().c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0) {
        ::fsync(folder.Get());
    }
}

bool WriteAll(int Fd, const std::string& Text) {
    const char* data = Text.data();
    std::size_t size = Text.size();
    while (size > 0) {
        const ssize_t written = ::write(Fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

TCleanClose CleanCloseOf(const std::string& File) {
    std::ifstream in(RecordOf(File), std::ios::binary);
    if (!in) {
        return TCleanClose::Missing;
    }
    std::ostringstream record;
    record << in.rdbuf();
    const std::optional<std::string> now = Fingerprint(File);
    return now && record.str() == kRecordTitle + *now ? TCleanClose::Recorded
                                                      : TCleanClose::Changed;
}

bool ForgetCleanClose(const std::string& File) {
    if (::unlink(RecordOf(File).c_str()) != 0) {
        return errno == ENOENT;
    }
    SyncFolderOf(File);
    return true;
}

void RecordCleanClose(const std::string& File) noexcept {
    try {
        const std::optional<std::string> fingerprint = Fingerprint(File);
        if (!fingerprint) {
            return;
        }
        // Written whole under another name, then given the record's name:
        // a record is never half there.
        std::string temporary = RecordOf(File) + ".new-XXXXXX";
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) {
            return;
        }
        bool written = false;
        {
            const TFd file(fd);
            ::fchmod(fd, 0600);
            written = WriteAll(fd, kRecordTitle + *fingerprint) && ::fsync(fd) == 0;
        }
        if (!written || ::rename(temporary.c_str(), RecordOf(File).c_str()) != 0) {
            ::unlink(temporary.c_str());
            return;
        }
        SyncFolderOf(File);
    } catch (...) {
    }
}

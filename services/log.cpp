#include "services/log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "platform/datetime.h"

namespace {

TLogFile& ProgramLog() {
    static TLogFile log;
    return log;
}

std::string JoinPath(const std::string& folder, const char* name) {
    if (folder.empty() || folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

long long LocalMillisecondsOfDay() {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    DecodeTime(Now(), hour, minute, second, millisecond);
    return ((hour * 60LL + minute) * 60LL + second) * 1000LL + millisecond;
}

// The lines at which the process stops once (StopAtLogLines).
std::vector<std::string>& StopLines() {
    static std::vector<std::string> lines;
    return lines;
}

}  // namespace

std::string FormatLogLine(long long millisecondsOfDay, const std::string& text) {
    const long long ms = millisecondsOfDay % 1000;
    const long long s = millisecondsOfDay / 1000;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02lld:%02lld:%02lld.%03lld: ", (s / 3600) % 24,
                  (s / 60) % 60, s % 60, ms);
    return stamp + text + "\r\n";
}

TLogFile::~TLogFile() {
    Close();
}

void TLogFile::Open(const std::string& folder) {
    Close();
    std::error_code ec;
    enabled_ = std::filesystem::exists(JoinPath(folder, kLogMarkerFileName), ec);
    // Not truncated on open: only the holder of the lock may empty the file.
    const int fd = ::open(JoinPath(folder, kLogFileName).c_str(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);  // held by a running copy: run without a log
        return;
    }
    fd_ = fd;
}

void TLogFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);  // releases the lock
        fd_ = -1;
    }
    enabled_ = false;  // logging ends with the file; a later Log does nothing
}

void TLogFile::Write(const std::string& text) noexcept {
    if (enabled_) {
        WriteAlways(text);
    }
}

bool TLogFile::WriteAlways(const std::string& text) noexcept {
    if (fd_ < 0) {
        return false;
    }
    try {
        const std::string line = FormatLogLine(LocalMillisecondsOfDay(), text);
        // Straight to the file, no buffer of our own: a line written is on
        // disk even if the program ends abruptly afterwards. A full disk
        // loses the line, never the caller's work.
        std::size_t done = 0;
        while (done < line.size()) {
            const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    } catch (...) {
        // Out of memory while building the line: the line is lost.
        return false;
    }
}

void OpenLog(const std::string& folder) {
    ProgramLog().Open(folder);
}

void CloseLog() {
    ProgramLog().Close();
}

void Log(const std::string& text) noexcept {
    ProgramLog().Write(text);
    std::vector<std::string>& stops = StopLines();
    if (const auto at = std::find(stops.begin(), stops.end(), text); at != stops.end()) {
        stops.erase(at);
        std::raise(SIGSTOP);
    }
}

void StopAtLogLines(std::vector<std::string> Lines) {
    StopLines() = std::move(Lines);
}

bool LogAlways(const std::string& text) noexcept {
    return ProgramLog().WriteAlways(text);
}

bool LoggingEnabled() {
    return ProgramLog().Enabled();
}

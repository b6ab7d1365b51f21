#pragma once

#include <string>
#include <vector>

// The program's text log: "VX.log" in the program folder, created empty at
// every start and held (locked) until the end; lines are written only while
// the marker file "Logging.txt" existed at start. Logging never disturbs the
// caller: every failure only loses log lines.

inline constexpr const char* kLogMarkerFileName = "Logging.txt";
inline constexpr const char* kLogFileName = "VX.log";

// One log file of one program folder.
class TLogFile {
  public:
    TLogFile() = default;
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    // Checks for the marker and creates the log file empty. When another
    // running program holds the file, this one runs without a log and leaves
    // the other's lines alone.
    void Open(const std::string& folder);
    // Releases the file and switches logging off.
    void Close();

    bool Enabled() const { return enabled_; }
    bool IsOpen() const { return fd_ >= 0; }

    // "hh:nn:ss.zzz: " + text + CR LF, written through at once; never throws.
    void Write(const std::string& text) noexcept;
    // The same also while logging is off; true when the line is in the file.
    bool WriteAlways(const std::string& text) noexcept;

  private:
    int fd_ = -1;
    bool enabled_ = false;
};

// The line as written for a time of day (milliseconds since midnight).
std::string FormatLogLine(long long millisecondsOfDay, const std::string& text);

// The program's log (one per process): opened once at start, after the
// single-instance test, and closed at the end.
void OpenLog(const std::string& folder);
void CloseLog();
// Appends one line while logging is on; otherwise does nothing. Never throws.
void Log(const std::string& text) noexcept;
// Appends one line also while logging is off: for what makes the program end
// and is too long for its message, which then points to the log. True when
// the line is in the file (false when the log could not be opened).
bool LogAlways(const std::string& text) noexcept;
// Whether "Logging.txt" existed when the log was opened (false once it is
// closed).
bool LoggingEnabled();

// For tests that signal a program at a known point of its run: the first
// time Log is called with one of Lines (logging on or off), the process
// stops itself (SIGSTOP) after writing it, until it is continued.
void StopAtLogLines(std::vector<std::string> Lines);

#pragma once

#include <string>

// Where the main program keeps its things. By default the folder of the
// program file, the current user's lock folder and registry file; tests
// point a program at folders of their own through the environment:
//   QUORVANE_PROGRAM_FOLDER  the program folder (Data, Help, VX.log,
//                            quorvane.txt, downloads)
//   QUORVANE_LOCK_FOLDER     the folder of the single-instance lock
//   QUORVANE_REGISTRY_FILE   the file of the per-user key/value store
// scripts/run names the build's program folder, where earlier builds kept
// the user's database, so that the program carries it over at its first
// start in the user's own folder:
//   QUORVANE_EARLIER_PROGRAM_FOLDER
// Tests that signal the program at a known point name the log lines (one a
// line) at which it stops itself until it is continued:
//   QUORVANE_STOP_AT_LOG_LINES
struct TProgramSettings {
    std::string ProgramDir;  // with a trailing separator
    std::string LockFolder;
    std::string RegistryFile;       // empty: the user's own
    std::string EarlierProgramDir;  // empty: none

    static TProgramSettings FromEnvironment(const std::string& ProgramFileDir);
};

// The name of the lock that only one running main program holds; the
// network-settings utility tests it to see whether the main program runs.
inline constexpr const char* kMainProgramLockName = "Quorvane6";

// Runs the main program: single-instance test, registry values, modules and
// windows, the event loop. Returns the exit code; a second copy returns 0
// at once without a word.
int RunMainProgram(int argc, char** argv);

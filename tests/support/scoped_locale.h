#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace qvtest {

// Switches the process to a locale built for the test, as a user's machine
// may have it, and back to the previous one when it goes. glibc's localedef
// builds it into a temporary folder from `source` (the text of a locale
// definition, only the categories the test needs) in the character set
// `charmap` (empty: localedef's own default); that takes a few milliseconds
// and works on a machine without any installed locale. Check active():
// without localedef the process keeps its locale.
class ScopedLocale {
  public:
    explicit ScopedLocale(const std::string& source, const std::string& charmap = {})
        : previous_(std::setlocale(LC_ALL, nullptr)) {
        std::string folder = (std::filesystem::temp_directory_path() / "qvlocaleXXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr) {
            return;
        }
        folder_ = folder;
        std::ofstream(folder_ / "source") << source;
        const std::string input = (folder_ / "source").string();
        const std::string output = (folder_ / "xx_TEST").string();
        // An argument list, no shell. Warnings about a partial definition
        // (-c) are expected; whether it works shows when it is switched to.
        std::vector<std::string> args{"localedef", "-c", "-i", input};
        if (!charmap.empty()) {
            args.insert(args.end(), {"-f", charmap});
        }
        args.push_back(output);
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        ::posix_spawn_file_actions_init(&quiet);
        ::posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_adddup2(&quiet, 1, 2);
        pid_t pid = 0;
        const int spawned =
            ::posix_spawnp(&pid, "localedef", &quiet, nullptr, argv.data(), environ);
        ::posix_spawn_file_actions_destroy(&quiet);
        if (spawned != 0) {
            return;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::setenv("LOCPATH", folder_.c_str(), 1);
        active_ = std::setlocale(LC_ALL, "xx_TEST") != nullptr;
    }
    ~ScopedLocale() {
        std::setlocale(LC_ALL, previous_.c_str());
        if (!folder_.empty()) {
            ::unsetenv("LOCPATH");
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    bool active() const { return active_; }

  private:
    std::string previous_;
    std::filesystem::path folder_;
    bool active_ = false;
};

}  // namespace qvtest

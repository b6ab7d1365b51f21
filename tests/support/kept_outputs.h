#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/file_io.h"

namespace qvtest {

// Outputs of the program kept in tests/fixtures and compared byte for byte.
// The program's name and version (Title) stand as "<title>" in a kept file,
// so that a new version changes none of them. With QUORVANE_WRITE_FIXTURES=1
// in the environment the files are written anew instead.
inline std::string WithoutTitle(std::string Text, const std::string& Title) {
    for (std::size_t at = Text.find(Title); at != std::string::npos; at = Text.find(Title, at)) {
        Text.replace(at, Title.size(), "<title>");
    }
    return Text;
}

inline void ExpectKeptOutput(const std::filesystem::path& File, const std::string& Text,
                             const std::string& Title) {
    const std::string kept = WithoutTitle(Text, Title);
    const char* write = std::getenv("QUORVANE_WRITE_FIXTURES");
    if (write != nullptr && std::string(write) == "1") {
        std::filesystem::create_directories(File.parent_path());
        std::ofstream(File, std::ios::binary) << kept;
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(File)) << File;
    EXPECT_EQ(kept, qv::test::readFile(File.string())) << "differs from " << File;
}

}  // namespace qvtest

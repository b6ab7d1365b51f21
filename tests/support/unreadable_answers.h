#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Answers a site may give with status 200 that hold nothing the program can
// read: what a Wi-Fi network that wants a sign-in puts in place of any
// page, and random bytes (the same at every run).
namespace qv::test {

inline constexpr const char* kSignInPage =
    "<html><head><title>CityWiFi - Sign in</title></head><body><h1>Welcome to CityWiFi</h1>"
    "<form action=\"/login\" method=\"post\"><p>Please sign in to use the Internet.</p>"
    "<input name=\"user\"><input type=\"password\" name=\"pass\"></form></body></html>";

// Size bytes from a xorshift generator started at Seed (not 0).
inline std::string RandomBytes(std::size_t Size, std::uint32_t Seed = 2463534242u) {
    std::string bytes(Size, '\0');
    for (char& c : bytes) {
        Seed ^= Seed << 13;
        Seed ^= Seed >> 17;
        Seed ^= Seed << 5;
        c = static_cast<char>(Seed & 0xff);
    }
    return bytes;
}

}  // namespace qv::test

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

// A sign-in page whose map of the hotspot holds a KML-like coordinates
// element: a page all the same, no place found.
inline constexpr const char* kSignInPageWithCoordinates =
    "<html><head><title>CityWiFi - Sign in</title></head><body><h1>Welcome to CityWiFi</h1>"
    "<div class=\"map\"><name>Central Station</name><coordinates>10.75,59.91,0</coordinates>"
    "</div><form action=\"/login\" method=\"post\"><p>Please sign in.</p></form></body></html>";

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

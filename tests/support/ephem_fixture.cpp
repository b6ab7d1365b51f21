/*
 * Reads the reference sun and moon event lines into EphemDay values. ReadEphemFixture skips blank
 * and '#' lines and splits each line on ';' into ten columns. It turns the date and every event of
 * the five event columns into instants through ParseEphemInstant. A trailing '*' on an event marks
 * a short appearance. A bad instant or line adds a test failure, and reading goes on.
 */
#include "tests/support/ephem_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace qvtest {

namespace {

constexpr double kSecond = 1.0 / kSecondsPerDay;

// Keeps the empty parts between doubled separators, so "a;;b" gives three parts, but a trailing
// separator adds no empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);) {
        parts.push_back(part);
    }
    return parts;
}

}  // namespace

TDateTime ParseEphemInstant(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%lf", &y, &mo, &d, &h, &mi, &s) != 6) {
        ADD_FAILURE() << "bad instant " << text;
        return 0;
    }
    return EncodeDate(y, mo, d) + (h * 3600 + mi * 60 + s) * kSecond;
}

std::vector<EphemDay> ReadEphemFixture(const std::string& path) {
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << "fixture missing: " << path;
    std::vector<EphemDay> days;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::vector<std::string> f = Split(line, ';');
        if (f.size() != 10) {
            ADD_FAILURE() << "bad line " << line;
            continue;
        }
        EphemDay day;
        day.name = f[0];
        day.latitude = std::stod(f[1]);
        day.longitudeEast = std::stod(f[2]);
        day.zone = f[3];
        // The date column has no time, so midnight is appended to reuse the instant parser.
        day.date = ParseEphemInstant(f[4] + "T00:00:00");
        for (std::size_t k = 0; k < day.events.size(); ++k) {
            if (f[5 + k] == "-") {
                continue;
            }
            for (std::string text : Split(f[5 + k], ' ')) {
                const bool isShort = !text.empty() && text.back() == '*';
                if (isShort) {
                    text.pop_back();
                }
                day.events[k].push_back({ParseEphemInstant(text), isShort});
            }
        }
        days.push_back(day);
    }
    return days;
}

}  // namespace qvtest

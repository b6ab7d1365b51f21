#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/datetime.h"

namespace qvtest {

// The reference sun and moon events that tests/tools/ephem_fixture.py writes
// from PyEphem (tests/data/astronomy/riseset_ephem.txt,
// tests/data/solunar/local_days_ephem.txt): a line a place and day,
//   name;latitude;longitude;zone;date;sunrise;sunset;moonrise;moonset;moontransit
// longitude east positive; the day is the zone's local calendar day ("UTC":
// the UT day); each event column holds the day's instants in UT separated by
// blanks, '-' for none, '*' after an event of a short appearance.

// One event of a reference day.
struct EphemEvent {
    TDateTime ut;
    bool short_;  // part of an appearance above the horizon shorter than an hour
};

// One line of the fixture.
struct EphemDay {
    std::string name;
    double latitude = 0;
    double longitudeEast = 0;
    std::string zone;  // "UTC" or a tzdata zone
    TDateTime date = 0;
    // sunrise, sunset, moonrise, moonset, moon transit: each in time order
    std::array<std::vector<EphemEvent>, 5> events;
};

// "YYYY-MM-DDThh:mm:ss.ss" as a TDateTime; 0, with a test failure, when the
// text is no such instant.
TDateTime ParseEphemInstant(const std::string& text);

// Every line of the fixture at `path`, in file order; a missing file or a
// line with the wrong number of columns is a test failure.
std::vector<EphemDay> ReadEphemFixture(const std::string& path);

}  // namespace qvtest

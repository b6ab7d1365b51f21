// KML answers of the place search: whether one holds a placemark at all, the
// placemark a view is flown to and the name a new location takes.
#include <cmath>
#include <string>

#include "earthview/kml.h"
#include "fuzz_support.h"

namespace {

bool AngleOrNotGiven(double Value, double Limit) {
    return Value == kKMLNotGiven || std::fabs(Value) <= Limit;
}

bool Blank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string answer(qvfuzz::AsText(data, size));

    TKML placemark;
    ParsePlacemark(answer, placemark);
    qvfuzz::Require(AngleOrNotGiven(placemark.Latitude, 90));
    qvfuzz::Require(AngleOrNotGiven(placemark.Longitude, 180));
    qvfuzz::Require(std::isfinite(placemark.Range) && std::isfinite(placemark.Tilt));

    double latitude = 0;
    double longitude = 0;
    ParseKMLCoordinates(answer, latitude, longitude);
    qvfuzz::Require(AngleOrNotGiven(latitude, 90) && AngleOrNotGiven(longitude, 180));

    // Only a document that holds a placemark counts as a place found.
    qvfuzz::Require(!KMLHoldsPlacemark(answer) || answer.find("Placemark") != std::string::npos);

    // The name is a trimmed piece of the answer.
    const std::string name = GetKMLName(answer);
    qvfuzz::Require(name.empty() || answer.find(name) != std::string::npos);
    qvfuzz::Require(name.empty() || (!Blank(name.front()) && !Blank(name.back())));
    return 0;
}

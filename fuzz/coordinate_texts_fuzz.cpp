// Coordinate texts as people type them, and the texts shown for any number.
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "web/coordinate_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = qvfuzz::AsText(data, size);
    const double latitude = StrToLatitude(text);
    const double longitude = StrToLongitude(text);
    qvfuzz::Require(latitude == kNoCoordinate || std::fabs(latitude) <= 90);
    qvfuzz::Require(longitude == kNoCoordinate || std::fabs(longitude) <= 180);
    qvfuzz::Require(ValidLatitude(text) == (latitude != kNoCoordinate));
    qvfuzz::Require(ValidLongitude(text) == (longitude != kNoCoordinate));
    // A value that was read is shown as a text that reads back as a
    // coordinate again.
    if (latitude != kNoCoordinate) {
        qvfuzz::Require(ValidLatitude(LatitudeToStr(latitude, true)));
    }
    if (longitude != kNoCoordinate) {
        qvfuzz::Require(ValidLongitude(LongitudeToStr(longitude, false)));
    }
    for (const double value : qvfuzz::Doubles(data, size)) {
        (void)LatitudeToStr(value, true);
        (void)LongitudeToStr(value, true);
    }
    return 0;
}

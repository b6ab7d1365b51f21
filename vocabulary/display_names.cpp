/*
 * Looks up a stored weather value 0..8 in a table of nine names. Any other value gives an empty
 * string, which the two-argument form writes into Name.
 */
#include "vocabulary/display_names.h"

void WeatherKindName(int Value, std::string& Name) {
    Name = WeatherKindName(Value);
}

std::string WeatherKindName(int Value) {
    static const std::array<const char*, wkExtremeCold + 1> kNames = {
        "?",        "?",           "Sunny", "Ovecast", "Cloudy", "Rainy", "Thunderstorm",
        "Blizzard", "Extreme cold"};
    if (Value < 0 || Value >= static_cast<int>(kNames.size())) {
        return {};
    }
    return kNames[static_cast<std::size_t>(Value)];
}

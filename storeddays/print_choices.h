#pragma once

#include <string>

// The choices of the results page that the printed report prints with: item
// indexes and texts of its activity, hours and sort-order lists and its
// weather box.
struct TPrintChoices {
    int FishingIndex = 0;  // cbFishing: 0 fishing, 1 big game, 2 small game
    std::string FishingText;
    int HoursIndex = 0;  // cbHours: 0 workday, 1 holiday, 2 all day
    std::string HoursText;
    bool Weather = false;     // chkWeather checked
    std::string SortingText;  // cbSorting
};

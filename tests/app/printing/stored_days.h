/*
 * Builds stored results for tests. For each of Count consecutive days it fills one reused
 * TDayInfo, computes its times and chances, and appends a tblResults row with those values, then a
 * tblWeather row for the same location and date. The location with id 1 is stored before the loop,
 * so every row's IDLocation of 1 refers to it. Place is set once and carries over to every day.
 */
#pragma once

#include <string>

#include "datastore/data_module.h"
#include "solunar/day_info.h"
#include "tests/support/database_fixture.h"

namespace qvtest {

// Stores Count days from Start computed for a place near Minneapolis
// (standard time all year), as the period calculation stores them, each with
// a weather row of its own. Shared by the report's tests and benchmark.
inline void StoreCalculatedDays(TdmQuorvane& dm, TDateTime Start, int Count) {
    TDayInfo day;
    day.Place.Name = "Lake Minnetonka";
    day.Place.Latitude = 44.93;
    day.Place.Longitude = 93.55;
    day.Place.UseDST = false;
    day.Place.TimeZone.Bias = 360;
    // Every row below uses IDLocation 1, the id passed here, so this must run before the first
    // Append.
    StoreLocation(*dm.Database(), 1);
    qv::Table& t = dm.tblResults;
    qv::Table& w = dm.tblWeather;
    for (int i = 0; i < Count; ++i) {
        day.Date = Start + i;
        // The weather value cycles through 2 to 8: i = 0 gives 2, i = 6 gives 8, and i = 7 gives 2
        // again. It is set before the day is calculated and rated.
        day.Weather = static_cast<std::uint8_t>(2 + i % 7);
        day.Calculate();
        // The chances are rated with default-constructed options.
        day.RateChances(TRatingOptions{});
        t.Append();
        t.FieldByName("IDLocation").SetAsInteger(1);
        t.FieldByName("Date").SetAsDateTime(day.Date);
        t.FieldByName("LocationName").SetAsString(day.Place.Name);
        t.FieldByName("MoonIndex").SetAsInteger(day.MoonIndex);
        t.FieldByName("SunRise").SetAsDateTime(day.SunRise);
        t.FieldByName("SunSet").SetAsDateTime(day.SunSet);
        t.FieldByName("MoonRise").SetAsDateTime(day.MoonRise);
        t.FieldByName("MoonSet").SetAsDateTime(day.MoonSet);
        t.FieldByName("Major1").SetAsDateTime(day.Major1);
        t.FieldByName("Major2").SetAsDateTime(day.Major2);
        t.FieldByName("Minor1").SetAsDateTime(day.Minor1);
        t.FieldByName("Minor2").SetAsDateTime(day.Minor2);
        // Each chance column is named by three digits a, h and k, for 3 × 3 × 2 = 18 columns. For
        // example, a = 2, h = 2, k = 2 writes column "222".
        for (int a = 0; a <= 2; ++a) {
            for (int h = 1; h <= 3; ++h) {
                for (int k = 1; k <= 2; ++k) {
                    t.FieldByName(std::to_string(a) + std::to_string(h) + std::to_string(k))
                        .SetAsInteger(day.Chances(a, h, k));
                }
            }
        }
        // The result row is posted before the weather row is appended, so each table has one
        // append open at a time.
        t.Post();
        w.Append();
        w.FieldByName("IDLocation").SetAsInteger(1);
        w.FieldByName("Date").SetAsDateTime(day.Date);
        w.FieldByName("MorningWeather").SetAsInteger(day.Weather);
        w.Post();
    }
}

}  // namespace qvtest

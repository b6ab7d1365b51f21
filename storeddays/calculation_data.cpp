#include "storeddays/calculation_data.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "datastore/data_module.h"
#include "datastore/option_table.h"
#include "platform/exception.h"
#include "platform/table.h"

namespace {

struct FieldRange {
    const char* name;
    int low;
    int high;
};

// The zone fields that the conversion reads, as the time-zone editor stores
// them: list positions (occurrence 0 first .. 4 last, weekday 0 Monday .. 6
// Sunday, month 0 January .. 11 December) and clock values.
constexpr FieldRange kOffsetFields[] = {
    {"OffsetAhead", 0, 1},
    {"OffsetHour", 0, 23},
    {"OffsetMinute", 0, 59},
};
constexpr FieldRange kDaylightFields[] = {
    {"DSTOffsetAhead", 0, 1}, {"DSTOffsetHour", 0, 23},  {"DSTOffsetMinute", 0, 59},
    {"DSTStartWhich", 0, 4},  {"DSTStartDOW", 0, 6},     {"DSTStartMonth", 0, 11},
    {"DSTStartHour", 0, 23},  {"DSTStartMinute", 0, 59}, {"DSTEndWhich", 0, 4},
    {"DSTEndDOW", 0, 6},      {"DSTEndMonth", 0, 11},    {"DSTEndHour", 0, 23},
    {"DSTEndMinute", 0, 59},
};

int Word(qv::Table& t, const char* field) {
    return t.FieldByName(field).AsInteger();
}

// A stored zone whose rule the conversion would refuse or misread is refused
// here, before a period is calculated with it.
template <std::size_t N>
void CheckRanges(qv::Table& tz, const FieldRange (&fields)[N]) {
    for (const FieldRange& f : fields) {
        const int value = Word(tz, f.name);
        if (value < f.low || value > f.high) {
            throw Exception("The time zone \"" + tz.FieldByName("Name").AsString() +
                            "\" cannot be used: its " + f.name + " is " + std::to_string(value) +
                            ", outside " + std::to_string(f.low) + ".." + std::to_string(f.high) +
                            ".");
        }
    }
}

// A stored coordinate that names a place: a value (1000 is the program's "no
// valid value") within the limit of its kind. Any other would reach the
// astronomy as a place that does not exist, or, with no value, as 0.
bool ValidCoordinate(const qv::Field& field, double limitDeg) {
    if (field.IsNull()) {
        return false;
    }
    const double degrees = field.AsFloat();
    return std::isfinite(degrees) && std::fabs(degrees) <= limitDeg;
}

// Minutes, negative when the stored direction is 0 ("+", "ahead").
std::int32_t SignedMinutes(qv::Table& tz, const char* ahead, const char* hour, const char* minute) {
    const std::int32_t minutes = Word(tz, hour) * 60 + Word(tz, minute);
    return Word(tz, ahead) == 0 ? -minutes : minutes;
}

SYSTEMTIME Rule(qv::Table& tz, bool useDST, const char* which, const char* dow, const char* month,
                const char* hour, const char* minute) {
    SYSTEMTIME rule;
    rule.wMonth = static_cast<std::uint16_t>(useDST ? Word(tz, month) + 1 : 0);
    rule.wDayOfWeek = static_cast<std::uint16_t>(Word(tz, dow) + 1);
    rule.wDay = static_cast<std::uint16_t>(Word(tz, which) + 1);
    rule.wHour = static_cast<std::uint16_t>(Word(tz, hour));
    rule.wMinute = static_cast<std::uint16_t>(Word(tz, minute));
    return rule;
}

}  // namespace

bool LoadPlace(TdmQuorvane& dm, TDayInfo& DayInfo, int LocationID) {
    // Cursors of its own: the pages' grids show and edit tblLocations and
    // tblTZ, whose current rows and pending edits must stay as they are.
    qv::Table location("tblLocations");
    qv::Table tz("tblTZ");
    for (qv::Table* table : {&location, &tz}) {
        table->SetDatabase(dm.Database());
        table->Open();
    }
    if (!location.Locate("ID", qv::Value{std::int64_t{LocationID}})) {
        return false;
    }
    if (!ValidCoordinate(location.FieldByName("Lat"), 90) ||
        !ValidCoordinate(location.FieldByName("Lon"), 180)) {
        return false;
    }
    if (!tz.Locate("ID", qv::Value{std::int64_t{Word(location, "TZ")}})) {
        return false;
    }
    const bool useDST = tz.FieldByName("UseDST").AsBoolean();
    CheckRanges(tz, kOffsetFields);
    if (useDST) {
        CheckRanges(tz, kDaylightFields);
    }

    TPlace place = DayInfo.Place;
    place.ID = LocationID;
    place.Name = location.FieldByName("Name").AsString();
    place.Latitude = location.FieldByName("Lat").AsFloat();
    place.Longitude = -location.FieldByName("Lon").AsFloat();
    place.City = location.FieldByName("City").AsString();
    place.Offset = Word(location, "Offset");
    place.HasOffset = place.Offset != 0;
    place.WeatherOK = location.FieldByName("WeatherOK").AsBoolean();
    place.TZ = Word(tz, "ID");
    place.UseDST = useDST;

    TIME_ZONE_INFORMATION& zone = place.TimeZone;
    zone = TIME_ZONE_INFORMATION{};
    zone.Bias = SignedMinutes(tz, "OffsetAhead", "OffsetHour", "OffsetMinute");
    zone.StandardDate =
        Rule(tz, useDST, "DSTEndWhich", "DSTEndDOW", "DSTEndMonth", "DSTEndHour", "DSTEndMinute");
    zone.StandardBias = 0;
    zone.DaylightDate = Rule(tz, useDST, "DSTStartWhich", "DSTStartDOW", "DSTStartMonth",
                             "DSTStartHour", "DSTStartMinute");
    zone.DaylightBias = SignedMinutes(tz, "DSTOffsetAhead", "DSTOffsetHour", "DSTOffsetMinute");

    DayInfo.Place = place;
    return true;
}

TRatingOptions ReadRatingOptions(TdmQuorvane& dm) {
    TRatingOptions options;
    options.NightPeaks = ReadOption(dm, TBoolOption::NightPeaks, TOptionSite::ChanceRatings);
    options.MinorPeaks = ReadOption(dm, TBoolOption::MinorPeaks, TOptionSite::ChanceRatings);
    dm.GetWorkdayHours(options.WorkdayHours);
    dm.GetHolidayHours(options.HolidayHours);
    return options;
}

#pragma once

#include <cstdint>
#include <string>

#include "web/weather.h"

class TdmQuorvane;

// What the program plugs into the weather module: its data seam over the
// program's data module, and the page log that shows the pages read while
// logging is on. Kept apart from the weather module itself so that the
// forecast code needs no database and no clipboard.

// The weather module's lookups and weather rows, read and written through
// the data module. The data module must outlive this object, and this
// object the weather module that uses it.
class TQuorvaneWeatherData final : public TWeatherData {
  public:
    explicit TQuorvaneWeatherData(TdmQuorvane& DataModule) : DM_(DataModule) {}

    std::string GetLocationCity(std::int32_t ID) override;
    std::int32_t GetLocationIDState(std::int32_t ID) override;
    void GetStateInfo(std::int32_t ID, std::string& Country, std::string& StateName,
                      std::string& Abbreviation) override;
    // The row of the location and the whole day of Date in tblWeather,
    // found on "IDLocation;Date" and edited, else appended, then posted.
    // Only the location, date, MorningWeather and MorningKind are written.
    // A post that fails is given up (the stored row stays as it was) and
    // its error reaches the caller.
    void StoreWeather(std::int32_t IDLocation, TDateTime Date,
                      const TWeatherDetails& Details) override;

  private:
    TdmQuorvane& DM_;
};

// The weather module's page log of the program: while logging is on the
// page (already lower-cased by the module) goes on the clipboard as text.
// Does nothing while logging is off or without a GUI application object.
void PutWeatherPageOnClipboard(const std::string& Page);

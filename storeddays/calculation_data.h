#pragma once

#include "solunar/day_info.h"

class TdmQuorvane;

// The day calculation's reads from the data module: the place of a stored
// location and the user's rating preferences.

// Fills DayInfo.Place from the stored rows of the location with the ID and
// of its time zone: the longitude negated to west positive, Offset as
// minutes, the zone's rows as a time-zone record (the stored list positions
// of month, weekday and occurrence become 1-based rule words; the end of
// daylight saving goes into StandardDate, its start into DaylightDate). The
// rows are read through cursors of its own: tblLocations and tblTZ keep their
// current rows and any pending edit.
// Returns false, leaving the place unchanged, when the location or its time
// zone cannot be found, or when its latitude or longitude is not set (no
// value, or 1000) or lies beyond 90 or 180 degrees: the caller's message for
// incomplete location data then applies, and no calculation runs for a place
// that does not exist. Raises Exception naming the zone, leaving the place
// unchanged, when a field of the zone that the conversion uses is out of
// range (the daylight-saving fields only when the zone uses daylight saving).
bool LoadPlace(TdmQuorvane& dm, TDayInfo& DayInfo, int LocationID);

// "NightPeaks", "MinorPeaks" and the workday and holiday hour windows as
// the options hold them now, with the chance ratings' defaults (option_table.h).
TRatingOptions ReadRatingOptions(TdmQuorvane& dm);

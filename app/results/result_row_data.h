#pragma once

#include "app/results/row_picture.h"
#include "datastore/clock_format.h"
#include "storeddays/stored_day.h"

class TOptions;

// A stored day as the day chart shows it, its texts in the display form;
// Weather is the choice's weather use (1 without, 2 with).
TResultRowData RowData(const TStoredDay& Day, const TDisplayFormat& Format, int Weather);

// The chart's options as stored now; "MinorPeaks" is read with the default
// of the activity (off for big game, on for small game).
TRowOptions ReadRowOptions(const TOptions& Options, int Activity);

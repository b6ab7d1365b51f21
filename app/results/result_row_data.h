#pragma once

#include "app/results/row_picture.h"

class TdmQuorvane;

// The current record of tblResults as the day chart shows it, for the
// activity (0..2), hours (1..3) and weather use (1 without, 2 with) chosen.
// The moon phase and the rating are bounded to their name tables.
TResultRowData ReadResultRow(TdmQuorvane& dm, int Activity, int Hours, int Weather);

// The chart's options as stored now; "MinorPeaks" is read with the default
// of the activity (off for big game, on for small game).
TRowOptions ReadRowOptions(TdmQuorvane& dm, int Activity);

// The moon-phase name of a stored index 1..8 and the chance name of a
// rating 0..4; values outside are bounded.
const std::string& PhaseNameOf(int MoonIndex);
const std::string& ChanceNameOf(int Chance);

#pragma once

// Where a control docks in its parent, as the class library's controls publish
// it. Qt lays widgets out with layouts instead; a control that keeps this
// property only reports it.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

#pragma once

#include <string>

// The display names (MoonPhaseNames, ChanceNames) come with these helpers:
// the windows that use the helpers read the one table of the vocabulary.
#include "vocabulary/display_names.h"

class QAbstractButton;
class QComboBox;
class QSpinBox;
class QWidget;

// Replaces the items of Combo by the lines of Text (CR LF or LF between
// lines, none after the last) and keeps the selection where it can: the old
// index, or the new last item when the old one is beyond the new list. No
// selection stays none; an empty Text leaves none. No change signal fires.
void ReplaceItems(QComboBox* Combo, const std::string& Text);

// S appended Count times; empty for a Count of 0 or less.
std::string RepeatString(const std::string& S, int Count);

// Set the state without any change signal (so no change handler runs), even
// when the state changes.
void SetCheckedSilently(QAbstractButton* CheckBox, bool Value);
void SetSpinValueSilently(QSpinBox* SpinEdit, int Value);
// A stored item index restored into Combo, without its change signal: a
// negative one selects the first item, one beyond the list leaves no
// selection.
void SafeSetItemIndex(QComboBox* Combo, int Value);

// Enables or disables every widget whose direct parent is Container, in the
// container's child order; grandchildren and the container stay as they are.
void SetChildrenEnabled(QWidget* Container, bool Value);

// Lower case, then each word's first character in upper case; only blanks
// separate words and every blank is kept between the words ("NEW  SOUTH
// wales" gives "New  South Wales"); leading and trailing blanks go. Only the
// letters A to Z change case.
std::string CapitalizeWords(const std::string& S);

/*
 * Helpers that set Qt controls without firing their change signals, each holding a QSignalBlocker
 * for the length of the call, plus text shaping: splitting a CR LF or LF text into combo items and
 * ASCII-only word capitalization.
 */
#include "widgets/control_helpers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {

// The lines of a text joined by CR LF or LF; a text without content has none.
std::vector<std::string> SplitLines(const std::string& Text) {
    std::vector<std::string> lines;
    if (Text.empty()) {
        return lines;
    }
    std::string line;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        // The CR of a CR LF pair is skipped so that the LF alone ends the line; a lone CR still
        // ends one.
        if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') {
            continue;
        }
        if (c == '\n' || c == '\r') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // A final line break ends the last line without starting another.
    if (!line.empty() || (Text.back() != '\n' && Text.back() != '\r')) {
        // For "a\r\nb\n" the LFs push "a" and "b" and nothing more is added; for "a\n\n" the
        // result is "a" and one empty line.
        lines.push_back(line);
    }
    return lines;
}

char LowerAscii(char c) {
    // Only A to Z change, so bytes of multi-byte UTF-8 characters pass through unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

void ReplaceItems(QComboBox* Combo, const std::string& Text) {
    // The blocker also silences the change signals raised by clear and addItems, not only the one
    // from the final setCurrentIndex.
    const QSignalBlocker quiet(Combo);
    const int remembered = Combo->currentIndex();
    QStringList items;
    for (const std::string& line : SplitLines(Text)) {
        items.push_back(QString::fromStdString(line));
    }
    Combo->clear();
    Combo->addItems(items);
    // An old index of 5 with 3 new items selects 2; an old -1 (no selection) stays -1, and with no
    // items the bound is -1 as well.
    Combo->setCurrentIndex(std::min(remembered, static_cast<int>(items.size()) - 1));
}

std::string RepeatString(const std::string& S, int Count) {
    std::string result;
    for (int i = 0; i < Count; ++i) {
        result += S;
    }
    return result;
}

void SetCheckedSilently(QAbstractButton* CheckBox, bool Value) {
    const QSignalBlocker quiet(CheckBox);
    CheckBox->setChecked(Value);
}

void SetSpinValueSilently(QSpinBox* SpinEdit, int Value) {
    const QSignalBlocker quiet(SpinEdit);
    SpinEdit->setValue(Value);
}

void SafeSetItemIndex(QComboBox* Combo, int Value) {
    const QSignalBlocker quiet(Combo);
    try {
        // A negative stored index such as -3 becomes 0, the first item.
        Combo->setCurrentIndex(std::max(Value, 0));
    } catch (...) {
        try {
            Combo->setCurrentIndex(0);
        } catch (...) {
            Combo->setCurrentIndex(-1);
        }
    }
}

void SetChildrenEnabled(QWidget* Container, bool Value) {
    // Qt shows a disabled widget's descendants as disabled too, though their own enabled flags are
    // not touched here.
    for (QWidget* child : Container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->setEnabled(Value);
    }
}

std::string CapitalizeWords(const std::string& S) {
    // Every line break and every blank ends a word; the words are joined
    // again with one blank each, so a run of blanks survives as it was.
    std::string result;
    result.reserve(S.size() + 1);
    bool wordStart = true;
    for (std::size_t i = 0; i < S.size(); ++i) {
        const char c = S[i];
        // A CR LF pair yields one blank, a lone CR or LF one blank each, so "NEW\r\nwales" gives
        // "New Wales".
        if (c == '\r' && i + 1 < S.size() && S[i + 1] == '\n') {
            continue;
        }
        if (c == ' ' || c == '\n' || c == '\r') {
            result += ' ';
            wordStart = true;
            continue;
        }
        result += wordStart ? UpperAscii(c) : LowerAscii(c);
        wordStart = false;
    }
    // An empty or all-blank S has no non-blank character and gives an empty result; otherwise "
    // ab " is cut from index 2 to 3, giving "Ab".
    const std::size_t first = result.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = result.find_last_not_of(' ');
    return result.substr(first, last - first + 1);
}

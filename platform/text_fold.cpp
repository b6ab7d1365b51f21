/*
 * Compares and measures UTF-8 text without regard to any locale. CompareTextForSort first turns
 * each text into sort units with SortUnits. That step decodes the text to code points, drops
 * hyphens and apostrophes, and splits each non-ASCII character by canonical decomposition into a
 * base and its marks. CompareLevel then compares the two unit lists one level at a time:
 * class-weighted primaries, then accents, then case, and last the raw bytes. CompareTextNoCase
 * loops over bytes when both texts are ASCII and uses Qt case folding otherwise. CutToChars and
 * CharCount count code points by their UTF-8 lead bytes without decoding.
 */
#include "platform/text_fold.h"

#include <QChar>
#include <QList>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace qv {

namespace {

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A byte of the form 10xxxxxx continues a UTF-8 sequence, and every other byte starts a character,
// which is how CutToChars and CharCount count code points.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// One character of a text as the sorting comparison weighs it.
struct TSortUnit {
    std::uint32_t Primary = 0;  // class in the top byte, then the base letter or value
    std::u32string Accents;     // the marks that follow the base when decomposed
    bool Upper = false;
};

// Classes in sorting order.
enum : std::uint32_t { kBlank = 0, kPunctuation = 1, kDigit = 2, kLetter = 3 };

// 'A' weighs as class 3 with its folded value, 0x03000061, the same as 'a'. The value takes the
// low 24 bits, which any code point up to 0x10FFFF fits, so the class decides first. Digits weigh
// by their value, so a seven of any script gives 0x02000007.
std::uint32_t PrimaryOf(char32_t Base) {
    const auto weigh = [](std::uint32_t Class, std::uint32_t Value) {
        return (Class << 24) | Value;
    };
    if (QChar::isLetter(Base)) {
        return weigh(kLetter, QChar::toCaseFolded(Base));
    }
    if (QChar::category(Base) == QChar::Number_DecimalDigit) {
        return weigh(kDigit, static_cast<std::uint32_t>(QChar::digitValue(Base)));
    }
    if (QChar::isSpace(Base) || QChar::category(Base) == QChar::Other_Control) {
        return weigh(kBlank, Base);
    }
    return weigh(kPunctuation, Base);
}

std::vector<TSortUnit> SortUnits(std::string_view Text) {
    const QList<uint> chars =
        QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())).toUcs4();
    std::vector<TSortUnit> units;
    units.reserve(static_cast<std::size_t>(chars.size()));
    for (const uint c : chars) {
        if (c == '-' || c == '\'') {
            continue;  // weighed only when all else is equal
        }
        char32_t base = c;
        TSortUnit unit;
        // For U+00E9 the decomposition is U+0065 U+0301, so the base is 'e', Accents holds U+0301,
        // and é weighs like e at the first level. A character without a decomposition yields
        // itself and no accents.
        if (c >= 0x80) {
            // An accented letter is its base letter followed by its marks.
            const char32_t one = c;
            const QList<uint> parts =
                QString::fromUcs4(&one, 1).normalized(QString::NormalizationForm_D).toUcs4();
            if (!parts.isEmpty()) {
                base = parts.front();
                unit.Accents.assign(parts.begin() + 1, parts.end());
            }
        }
        unit.Primary = PrimaryOf(base);
        unit.Upper = QChar::isUpper(base) || QChar::isTitleCase(base);
        units.push_back(std::move(unit));
    }
    return units;
}

// Lexicographic comparison of the units of two texts by one level.
template <typename Key>
int CompareLevel(const std::vector<TSortUnit>& A, const std::vector<TSortUnit>& B, Key KeyOf) {
    const std::size_t n = std::min(A.size(), B.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto a = KeyOf(A[i]);
        const auto b = KeyOf(B[i]);
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    // A text that is a prefix of the other sorts first.
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

}  // namespace

int CompareTextForSort(std::string_view a, std::string_view b) {
    const std::vector<TSortUnit> ua = SortUnits(a);
    const std::vector<TSortUnit> ub = SortUnits(b);
    // For "co-op" and "coop" both texts reduce to c, o, o, p, so all three levels tie and the byte
    // comparison decides: '-' (0x2D) comes before 'o'.
    if (const int r = CompareLevel(ua, ub, [](const TSortUnit& u) { return u.Primary; })) {
        return r;
    }
    // Empty accents compare below any marks, so "e" sorts before "é".
    if (const int r = CompareLevel(
            ua, ub, [](const TSortUnit& u) -> const std::u32string& { return u.Accents; })) {
        return r;
    }
    // Since false is less than true, lower case comes first: "a" against "A" gives -1.
    if (const int r = CompareLevel(ua, ub, [](const TSortUnit& u) { return u.Upper; })) {
        return r;
    }
    // UTF-8 bytes compare in the order of their code points.
    const int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CompareTextNoCase(std::string_view a, std::string_view b) {
    // Most names are ASCII: compare those without building QStrings.
    if (IsAscii(a) && IsAscii(b)) {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const char ca = AsciiLower(a[i]);
            const char cb = AsciiLower(b[i]);
            if (ca != cb) {
                // Bytes compare as unsigned after lowering, so '_' (0x5F) sorts before both 'a'
                // and 'A'.
                return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
            }
        }
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }
    // Folding maps 'É' and 'é' alike, so a case-sensitive comparison of the folded strings ignores
    // case.
    const QString fa = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size())).toCaseFolded();
    const QString fb = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())).toCaseFolded();
    const int r = fa.compare(fb, Qt::CaseSensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

std::string CutToChars(std::string_view text, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuationByte(text[i])) {
            // With "héllo" and maxChars 2, 'h' and the lead byte 0xC3 are counted and 0xA9
            // continues them. The next lead byte 'l' meets the limit, so the three bytes of "hé"
            // are returned. A maxChars of 0 gives an empty string.
            if (chars == maxChars) {
                return std::string(text.substr(0, i));
            }
            ++chars;
        }
    }
    // A text with maxChars characters or fewer is returned whole.
    return std::string(text);
}

std::size_t CharCount(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuationByte(c); }));
}

}  // namespace qv

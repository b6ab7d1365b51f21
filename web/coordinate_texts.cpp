#include "web/coordinate_texts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

#include "platform/ascii_text.h"

namespace {

// What tells latitudes from longitudes: the hemisphere letters (the first is
// looked for first) and the largest number of degrees.
struct Axis {
    char positiveLetter;
    char negativeLetter;
    int maxDegrees;
    int degreeDigits;  // at least this many digits when formatted
};

constexpr Axis kLatitude{'n', 's', 90, 2};
constexpr Axis kLongitude{'e', 'w', 180, 3};

constexpr long long kHundredthsPerSecond = 100;
constexpr long long kHundredthsPerMinute = 60 * kHundredthsPerSecond;
constexpr long long kHundredthsPerDegree = 60 * kHundredthsPerMinute;

// Trimmed of blanks and control characters, letters A to Z in lower case,
// every blank removed.
std::string Normalised(std::string_view text) {
    return qv::AsciiLower(qv::ReplaceAll(qv::TrimmedView(text), " ", ""));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// std::from_chars takes a leading "-" but no "+"; drops a "+" that is not
// followed by another sign.
std::optional<std::string_view> WithoutPlus(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    return text;
}

// An optionally signed whole number in decimal digits.
std::optional<int> ReadInteger(std::string_view text) {
    const auto digits = WithoutPlus(text);
    if (!digits || digits->empty()) {
        return std::nullopt;
    }
    int value = 0;
    const char* end = digits->data() + digits->size();
    const auto [ptr, ec] = std::from_chars(digits->data(), end, value);
    if (ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// An optionally signed decimal number with "." as the separator and an
// optional exponent; never "inf", "nan" or hexadecimal, and always finite.
// std::from_chars reads it the same in every locale.
std::optional<double> ReadDecimal(std::string_view text) {
    const auto number = WithoutPlus(text);
    if (!number) {
        return std::nullopt;
    }
    std::size_t i = (!number->empty() && number->front() == '-') ? 1 : 0;
    std::size_t mantissaDigits = 0;
    for (; i < number->size() && IsDigit((*number)[i]); ++i) {
        ++mantissaDigits;
    }
    if (i < number->size() && (*number)[i] == '.') {
        for (++i; i < number->size() && IsDigit((*number)[i]); ++i) {
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) {
        return std::nullopt;
    }
    if (i < number->size() && (*number)[i] == 'e') {
        ++i;
        if (i < number->size() && ((*number)[i] == '+' || (*number)[i] == '-')) {
            ++i;
        }
        const std::size_t exponentStart = i;
        for (; i < number->size() && IsDigit((*number)[i]); ++i) {
        }
        if (i == exponentStart) {
            return std::nullopt;
        }
    }
    if (i != number->size()) {
        return std::nullopt;
    }
    double value = 0.0;
    const char* end = number->data() + number->size();
    const auto [ptr, ec] = std::from_chars(number->data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Degrees of the text without its hemisphere letter; kNoCoordinate when it
// is no number or a part is out of range.
double ReadDegrees(std::string_view text, const Axis& axis) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        return ReadDecimal(text).value_or(kNoCoordinate);
    }
    const auto degrees = ReadInteger(text.substr(0, colon));
    if (!degrees || *degrees < 0 || *degrees > axis.maxDegrees) {
        return kNoCoordinate;
    }
    double result = *degrees;
    text.remove_prefix(colon + 1);
    if (text.empty()) {
        return result;  // "45:"
    }
    // Minutes run to the second colon, or to the end when seconds are left
    // out ("45:30" is 45.5).
    const auto secondColon = text.find(':');
    const auto minutes = ReadInteger(text.substr(0, secondColon));
    if (!minutes || *minutes < 0 || *minutes > 59) {
        return kNoCoordinate;
    }
    result += *minutes / 60.0;
    if (secondColon == std::string_view::npos) {
        return result;
    }
    text.remove_prefix(secondColon + 1);
    if (text.empty()) {
        return result;  // "45:30:"
    }
    const auto seconds = ReadDecimal(text);
    if (!seconds || *seconds < 0.0 || *seconds >= 60.0) {
        return kNoCoordinate;
    }
    return result + *seconds / 3600.0;
}

double StrToCoordinate(std::string_view text, const Axis& axis) {
    std::string normalised = Normalised(text);
    bool negative = false;
    auto letter = normalised.find(axis.positiveLetter);
    if (letter == std::string::npos) {
        letter = normalised.find(axis.negativeLetter);
        negative = letter != std::string::npos;
    }
    // Only the one letter found goes; a second one makes the text invalid.
    if (letter != std::string::npos) {
        normalised.erase(letter, 1);
    }
    double result = ReadDegrees(normalised, axis);
    if (result == kNoCoordinate) {
        return kNoCoordinate;
    }
    // A minus sign is no hemisphere: only the letter makes a value negative.
    result = std::fabs(result);
    if (result > axis.maxDegrees) {
        return kNoCoordinate;
    }
    return (negative && result != 0.0) ? -result : result;
}

std::string ZeroPadded(long long value, int digits) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < digits) {
        text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    }
    return text;
}

std::string CoordinateToStr(double value, bool withLetter, const Axis& axis) {
    if (value == kNoCoordinate || !std::isfinite(value) || std::fabs(value) > axis.maxDegrees) {
        return {};
    }
    // Rounded once, to what is shown, so that the seconds never read 60.00.
    const long long hundredths = std::llround(std::fabs(value) * kHundredthsPerDegree);
    const long long degrees = hundredths / kHundredthsPerDegree;
    const long long minutes = hundredths % kHundredthsPerDegree / kHundredthsPerMinute;
    const long long seconds = hundredths % kHundredthsPerMinute / kHundredthsPerSecond;
    const long long fraction = hundredths % kHundredthsPerSecond;

    std::string text;
    if (withLetter) {
        const bool negative = value < 0.0 && hundredths != 0;
        text +=
            static_cast<char>((negative ? axis.negativeLetter : axis.positiveLetter) - 'a' + 'A');
    }
    // Built from integers: no locale decides the separator.
    text += ZeroPadded(degrees, axis.degreeDigits) + ':' + ZeroPadded(minutes, 2) + ':' +
            std::to_string(seconds) + '.' + ZeroPadded(fraction, 2);
    return text;
}

}  // namespace

double StrToLatitude(std::string_view Text) {
    return StrToCoordinate(Text, kLatitude);
}

double StrToLongitude(std::string_view Text) {
    return StrToCoordinate(Text, kLongitude);
}

bool ValidLatitude(std::string_view Text) {
    return StrToLatitude(Text) != kNoCoordinate;
}

bool ValidLongitude(std::string_view Text) {
    return StrToLongitude(Text) != kNoCoordinate;
}

std::string LatitudeToStr(double Value, bool WithLetter) {
    return CoordinateToStr(Value, WithLetter, kLatitude);
}

std::string LongitudeToStr(double Value, bool WithLetter) {
    return CoordinateToStr(Value, WithLetter, kLongitude);
}

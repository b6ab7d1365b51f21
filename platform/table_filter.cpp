/*
 * Splits a simple filter text into comparisons. ParseSimpleFilter drives one Scanner, calling
 * Field, Operator and Literal in that order for each comparison, then And between comparisons.
 * Each Scanner method skips blanks first and moves a single cursor past what it read. Every fault
 * raises DatabaseError quoting the whole filter text.
 */
#include "table_filter.h"

#include <charconv>

#include "table_text.h"

namespace qv {

namespace {

bool IsBlank(char c) {
    // Space, plus tab through carriage return (tab, newline, vertical tab, form feed, carriage
    // return).
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsLetterOrDigit(char c) {
    // ASCII only, so any other byte ends a plain name.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

class Scanner {
  public:
    // Keeps a reference, so the text must outlive the Scanner, as it does in ParseSimpleFilter.
    explicit Scanner(const std::string& text) : s_(text) {}

    void SkipBlanks() {
        while (i_ < s_.size() && IsBlank(s_[i_])) {
            ++i_;
        }
    }
    bool AtEnd() {
        SkipBlanks();
        return i_ >= s_.size();
    }

    std::string Field() {
        SkipBlanks();
        if (i_ >= s_.size()) {
            Fail("a field name is missing");
        }
        const char c = s_[i_];
        if (c == '[' || c == '"') {
            const char close = c == '[' ? ']' : '"';
            // The name ends at the first closing character, so it cannot contain that character.
            // An empty name such as [] is refused.
            const std::size_t end = s_.find(close, i_ + 1);
            if (end == std::string::npos || end == i_ + 1) {
                Fail("a field name is not closed");
            }
            std::string name = s_.substr(i_ + 1, end - i_ - 1);
            i_ = end + 1;
            return name;
        }
        const std::size_t start = i_;
        while (i_ < s_.size() && (IsLetterOrDigit(s_[i_]) || s_[i_] == '_')) {
            ++i_;
        }
        if (i_ == start) {
            Fail("a field name is expected");
        }
        return s_.substr(start, i_ - start);
    }

    std::string Operator() {
        SkipBlanks();
        // Two-character operators are tried first, so "<=" is not read as "<" followed by "=".
        static const char* const kOps[] = {"<>", "<=", ">=", "=", "<", ">"};
        for (const char* op : kOps) {
            if (s_.compare(i_, std::char_traits<char>::length(op), op) == 0) {
                i_ += std::char_traits<char>::length(op);
                return op;
            }
        }
        Fail("a comparison operator is expected");
        return {};
    }

    Value Literal() {
        SkipBlanks();
        if (i_ >= s_.size()) {
            Fail("a value is missing");
        }
        if (s_[i_] == '\'') {
            std::string text;
            for (++i_; i_ < s_.size(); ++i_) {
                // A doubled quote stands for one quote: 'O''Brien' gives O'Brien.
                if (s_[i_] == '\'') {
                    if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
                        text += '\'';
                        ++i_;
                    } else {
                        ++i_;
                        return text;
                    }
                } else {
                    text += s_[i_];
                }
            }
            Fail("a text value is not closed");
        }
        // An unquoted literal is a run of letters, digits, ".", "-" and "+". It is tried first as
        // a whole 64-bit integer, then as a float. Examples: "12" gives the integer 12, "1e3"
        // gives 1000.0, and an empty run fails.
        const std::size_t start = i_;
        while (i_ < s_.size() &&
               (IsLetterOrDigit(s_[i_]) || s_[i_] == '.' || s_[i_] == '-' || s_[i_] == '+')) {
            ++i_;
        }
        const std::string number = s_.substr(start, i_ - start);
        std::int64_t integer = 0;
        const auto [end, ec] =
            std::from_chars(number.data(), number.data() + number.size(), integer);
        if (!number.empty() && ec == std::errc() && end == number.data() + number.size()) {
            return integer;
        }
        double real = 0;
        if (!detail::ParseFloat(number, real)) {
            Fail("'" + number + "' is no number");
        }
        return real;
    }

    bool And() {
        SkipBlanks();
        if (i_ + 3 <= s_.size()) {
            const std::string word = s_.substr(i_, 3);
            const bool isAnd = (word[0] == 'a' || word[0] == 'A') &&
                               (word[1] == 'n' || word[1] == 'N') &&
                               (word[2] == 'd' || word[2] == 'D');
            // "and" counts only as a whole word: in "Andrew" the following letter keeps it from
            // matching.
            const bool boundary = i_ + 3 == s_.size() || !IsLetterOrDigit(s_[i_ + 3]);
            if (isAnd && boundary) {
                i_ += 3;
                return true;
            }
        }
        return false;
    }

    [[noreturn]] void Fail(const std::string& why) const {
        throw DatabaseError("Invalid filter \"" + s_ + "\": " + why + ".");
    }

  private:
    const std::string& s_;
    std::size_t i_ = 0;
};

}  // namespace

std::vector<FilterCondition> ParseSimpleFilter(const std::string& text) {
    std::vector<FilterCondition> conditions;
    Scanner scan(text);
    // An empty or all-blank text gives no conditions.
    if (scan.AtEnd()) {
        return conditions;
    }
    for (;;) {
        FilterCondition c;
        c.field = scan.Field();
        c.op = scan.Operator();
        c.value = scan.Literal();
        conditions.push_back(std::move(c));
        if (scan.AtEnd()) {
            return conditions;
        }
        // Two comparisons without "and", as in "A = 1 B = 2", are refused here.
        if (!scan.And()) {
            scan.Fail("\"and\" is expected between comparisons");
        }
    }
}

}  // namespace qv

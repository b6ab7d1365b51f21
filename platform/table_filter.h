#pragma once

#include <string>
#include <vector>

#include "platform/sqlite_db.h"

namespace qv {

// One comparison of a simple filter: Field op Literal.
struct FilterCondition {
    std::string field;  // as written (brackets or quotes removed)
    std::string op;     // one of = <> < > <= >=
    Value value;        // integer, floating point or text
};

// Parses a simple filter: comparisons joined by "and" (any case), e.g.
// "CountryCode = 4" or "IDState = 12 and Name <> 'Ohio'". A field is a plain
// name, [a bracketed name] or "a quoted name"; a literal is a number or a text
// in single quotes ('' for a quote). An empty text gives no condition.
// Raises DatabaseError naming the fault for anything else.
std::vector<FilterCondition> ParseSimpleFilter(const std::string& text);

}  // namespace qv

#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/table.h"

// Small helpers the data module's sources share for reading and writing rows.

namespace datastore_rows {

inline qv::Value Text(const std::string& s) {
    return qv::Value{s};
}

inline qv::Value Number(std::int64_t i) {
    return qv::Value{i};
}

// A value read by a statement as a text field gives it: a text as it is, a
// number in decimal, none as "".
inline std::string RowText(const qv::Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) {
        return *s;
    }
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        return std::to_string(*i);
    }
    if (const auto* d = std::get_if<double>(&v)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.15g", *d);
        return text;
    }
    if (const auto* b = std::get_if<qv::Bytes>(&v)) {
        return std::string(b->begin(), b->end());
    }
    return {};
}

// Posts the row; on failure the edit is given up, so the stored row stays as
// it was and the table is usable, and the error goes on to the caller.
inline void PostOrCancel(qv::Table& t) {
    try {
        t.Post();
    } catch (...) {
        t.Cancel();
        throw;
    }
}

}  // namespace datastore_rows

#pragma once

#include <cstdint>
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

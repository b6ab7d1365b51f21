#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/table.h"

// The orders in which the stored days (tblResults) are read, by name: one
// list for the sort choices of the results page, the orders that the data
// module defines and the indexes that those orders replaced in earlier
// schemas.

// A sorted order of the results page: an index of the schema over three
// fields, and its reverse, the same fields each descending, which has no
// index of its own (the engine walks the index backwards).
struct TSortedOrder {
    const char* Index;
    const char* Reverse;
    std::array<const char*, 3> Fields;
};
inline constexpr std::array<TSortedOrder, 6> kSortedOrders{{
    {"IdxDLC", "RDLC", {"Date", "LocationName", "Chance"}},
    {"IdxDCL", "RDCL", {"Date", "Chance", "IDLocation"}},
    {"IdxLDC", "RLDC", {"LocationName", "Date", "Chance"}},
    {"IdxLCD", "RLCD", {"LocationName", "Chance", "Date"}},
    {"IdxCDL", "RCDL", {"Chance", "Date", "LocationName"}},
    {"IdxCLD", "RCLD", {"Chance", "LocationName", "Date"}},
}};

// The order of the table when none is chosen.
inline constexpr const char* kPrimaryResultOrder = "IdxDLC";

// The orders of tblResults that the data module defines, for which the
// schema keeps no index (schema version 2 had one of each name): the six
// reverse orders, and three orders by one field whose lookups the indexes
// above serve by their first field ("IdxID" being the row id itself).
inline std::vector<qv::IndexDef> DefinedResultOrders() {
    std::vector<qv::IndexDef> orders;
    for (const TSortedOrder& sorted : kSortedOrders) {
        qv::IndexDef reverse{sorted.Reverse, {}};
        for (const char* field : sorted.Fields) {
            reverse.fields.push_back({field, true});
        }
        orders.push_back(std::move(reverse));
    }
    orders.push_back(qv::IndexDef{"IdxID", {{"ID"}}, true});
    orders.push_back(qv::IndexDef{"IdxLocationName", {{"LocationName"}}});
    orders.push_back(qv::IndexDef{"IdxIDLocation", {{"IDLocation"}}});
    return orders;
}

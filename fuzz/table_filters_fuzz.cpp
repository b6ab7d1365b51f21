// Filters of the table layer, as a user's saved list settings may hold them.
#include <string>

#include "fuzz_support.h"
#include "platform/exception.h"
#include "platform/table_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto conditions = qv::ParseSimpleFilter(std::string(qvfuzz::AsText(data, size)));
        for (const auto& condition : conditions) {
            qvfuzz::Require(!condition.field.empty() && !condition.op.empty());
        }
    } catch (const Exception&) {
    }
    return 0;
}

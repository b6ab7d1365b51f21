// Text lists: a text split into lines at a separator (any case) or at line
// breaks, and name=value entries looked up and set in it.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/textlines.h"
#include "services/name_value_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = qvfuzz::Parts(qvfuzz::AsText(data, size), 3);
    const std::string separator(parts[0]);
    const std::string name(parts[1]);
    const std::string text(parts[2]);

    std::vector<std::string> list;
    SplitToList(text, separator, list);
    for (const std::string& line : list) {
        qvfuzz::Require(!line.empty());
    }
    (void)GetListValue(list, name);
    SetListValue(list, name, "value");
    if (!name.empty() && name.find_first_of("=\r\n") == std::string::npos) {
        qvfuzz::Require(GetListValue(list, name) == "value");
    }
    SetListValue(list, name, "");

    const std::vector<std::string> lines = qv::splitLines(text);
    (void)qv::joinLines(lines);
    return 0;
}

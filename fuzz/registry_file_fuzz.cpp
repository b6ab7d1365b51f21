// The per-user settings file, as another program or a damaged disk may have
// left it: opened, its keys and values read.
#include <string>

#include "fuzz_support.h"
#include "platform/exception.h"
#include "services/registry_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = qvfuzz::Parts(qvfuzz::AsText(data, size), 3);
    const std::string file = (qvfuzz::WorkFolder() / "registry.ini").string();
    qvfuzz::WriteFile(file, parts[2]);
    TRegistry registry(file);
    const std::string key(parts[0]);
    const std::string name(parts[1]);
    for (const std::string& k : {key, std::string(), std::string("Software\\Google\\Earth")}) {
        try {
            if (registry.OpenKeyReadOnly(k) && registry.ValueExists(name)) {
                (void)registry.ReadString(name);
            }
        } catch (const Exception&) {
        }
        try {
            if (registry.OpenKeyReadOnly(k)) {
                (void)registry.ReadInteger(name);
            }
        } catch (const Exception&) {
        }
        registry.CloseKey();
    }
    (void)RegReadString(registry, key, name, "default");
    return 0;
}

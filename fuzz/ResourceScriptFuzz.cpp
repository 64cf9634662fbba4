// Resource scripts from arbitrary bytes: a parse either succeeds or names an error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ResourceScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const EmbeddedFile files[] = {{"korvane.rc", data, size}, {"self.rc", data, size}};
    std::string error;
    const auto set = ResourceSet::parse(files, &error);
    if (!set && error.empty()) __builtin_trap();
    return 0;
}

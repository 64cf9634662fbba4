#include "shell/InitialPassword.h"

#include <fstream>
#include <string_view>

#include "shell/Password.h"
#include "storage/TDataPaths.h"

namespace {
constexpr std::string_view kKey = "initialPassword=";
constexpr const char* kDefault = "QWVN7X";
}  // namespace

std::string initialPassword() {
    std::ifstream in(dataPath(kSettingsFile));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, kKey.size(), kKey) == 0) {
            std::string value = line.substr(kKey.size(), kMaxPasswordLength);
            wipe(line);
            return value;
        }
        wipe(line);
    }
    return kDefault;
}

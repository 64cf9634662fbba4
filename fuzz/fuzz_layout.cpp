// Layout files and FORMAT.DEF are edited by users: whatever they hold, parsing, substitution and
// printing must stay within their buffers.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "services/RuntimeFormat.h"
#include "services/zAbstractPrinterDisplay.h"

// Input: FORMAT.DEF text, a 0 byte, the layout text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // Without a 0 byte the whole input is declarations and the layout is empty; further 0 bytes
    // stay in the layout text.
    std::size_t split = input.find('\0');
    std::string_view declarations = input.substr(0, split);
    std::string_view layout =
        split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);

    zAbstractPrinterDisplay device;
    device.outputToFile(nullptr, ::open("/dev/null", O_WRONLY | O_CLOEXEC), "");
    RuntimeFormat format(&device);
    format.parseVariables(declarations);
    format.parseLayout(layout);
    // The setter goes by n % 5, without regard to what the input declared. Some values print long:
    // n = 1 gets 1e30 and n = 9 gets INT32_MIN, 11 characters in decimal.
    for (int n = 0; n < RuntimeFormat::kVariables; ++n) {
        switch (n % 5) {
            case 0:
                format.setInt(n, static_cast<int16_t>(n * 1000 - 30000));
                break;
            case 1:
                format.setFloat(n, n % 2 ? 1e30f : -12.345f);
                break;
            case 2:
                // Strings 2 and 7 are set, but 12 is a multiple of 3 and keeps what it had after
                // parsing.
                if (n % 3) format.setString(n, "text^with^carets");
                break;
            case 3:
                format.setChar(n, static_cast<char>(n + 200));
                break;
            case 4:
                format.setLong(n, n % 2 ? INT32_MIN : 123456789);
                break;
        }
    }
    char buffer[RuntimeFormat::kLineLength + 1];
    for (const std::string& line : format.headerLines) format.substituteLine(buffer, line.c_str());
    format.printHeaderLines(0);
    // The counts place each part after the one before: with 3 header lines and 2 item lines, the
    // items get 3 and the serial line gets 5.
    format.printItemLines(format.headerCount);
    format.printSerialLine(static_cast<int16_t>(format.headerCount + format.itemCount));
    format.printFooterLines(0);
    device.newPage();
    return 0;
}

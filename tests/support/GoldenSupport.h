#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "storage/Env.h"
#include "tests/support/ReportFiles.h"

namespace invtest {

// 3 June 2026, noon local time; no waits.
class FixedDay : public Env {
  public:
    std::time_t now() override {
        std::tm day{};
        day.tm_year = 126;
        day.tm_mon = 5;
        day.tm_mday = 3;
        day.tm_hour = 12;
        day.tm_isdst = -1;
        return std::mktime(&day);
    }
    void delayMilliseconds(int) override {}
};

// Compares text with FOLDER/NAME (tests/inventory/golden by default); with KV_UPDATE_GOLDEN=1
// in the environment it writes the file first (after a meant change).
inline void expectGolden(const char* name, const std::string& text,
                         const char* folder = "tests/inventory/golden") {
    const char* source = std::getenv("KV_SOURCE_DIR");
    const std::string path =
        (std::filesystem::path(source ? source : ".") / folder / name).string();
    if (std::getenv("KV_UPDATE_GOLDEN") != nullptr) std::ofstream(path) << text;
    EXPECT_EQ(readReportFile(path), text);
}

}  // namespace invtest

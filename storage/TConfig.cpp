/*
 * Defines the single configuration record, zero-filled at start, and the edit pictures, empty at
 * start.
 */
#include "storage/TConfig.h"

namespace {
TConfig config{};
}  // namespace

TConfig* configRecord = &config;

std::string price4Picture;
std::string price3Picture;
std::string price2Picture;
std::string phonePicture;
std::string pricePicture;
std::string codePicture;
std::array<std::string, 11> textPictures;

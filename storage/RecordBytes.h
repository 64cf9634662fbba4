#pragma once

#include <bit>
#include <limits>

// Records are read and written as the bytes of these structs: the files are little-endian with
// IEEE single-precision floats at unaligned offsets.
static_assert(std::endian::native == std::endian::little, "record files are little-endian");
static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
              "record files hold IEEE 32-bit floats");

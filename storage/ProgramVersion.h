#pragma once

// The program's version, and the data version it writes into every file header and expects.
inline constexpr float programVersion = 4.0f;

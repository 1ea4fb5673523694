// The module's single-precision constants and the two helpers every computation uses:
// rounding to a stored real, and the next random real from the host.
#pragma once

#include "SuiteTable.h"

// Applied by multiplication, as single-precision values.
constexpr float kHundredth = 0.01f;         // 0x3C23D70A
constexpr float kOver255 = 0.00392156886f;  // 0x3B808081, nearest to 1/255
constexpr float kThird = 0.333333343f;      // 0x3EAAAAAB, nearest to 1/3

// Reals are stored as 32-bit values; every intermediate is formed in double precision.
inline float Single(double x) { return static_cast<float>(x); }

// The next random real r, 0 <= r < 1, from the host's Random Suite, widened for the
// arithmetic that uses it. The order of draws is part of the behaviour.
inline double Draw() { return double(sRandom->FloatRnd()); }

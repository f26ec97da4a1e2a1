#pragma once
// Conversions whose plain form would be undefined for some inputs.
#include <climits>
#include <cmath>

namespace Vorn2DEngine::internal {

// A float converted to an int by truncation toward zero; values beyond the int range
// saturate and NaN gives 0.
inline int SaturateToInt(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(value);
}

// The same for a double (a Lua number): truncated toward zero, saturated, NaN gives 0.
inline int SaturateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT_MAX;
  if (value <= -2147483648.0) return INT_MIN;
  return static_cast<int>(value);
}

// A wide integer brought into the int range: values beyond it stop at its ends.
inline int ClampToInt(long long value) {
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

}  // namespace Vorn2DEngine::internal

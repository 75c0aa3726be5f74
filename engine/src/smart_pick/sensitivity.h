// The three sensitivity levels of the smart-pick checks, as the app sends them (0 weak, 1 standard, 2 strong).
#pragma once

#include <cstdint>

namespace engine {

enum class Sensitivity : uint8_t { weak, standard, strong };

// The index is read as a signed 32-bit value: below 1 is weak (negatives included), 1 standard, above strong.
constexpr Sensitivity sensitivity_level(uint32_t index) {
  const auto value = static_cast<int32_t>(index);
  if (value < 1) return Sensitivity::weak;
  if (value == 1) return Sensitivity::standard;
  return Sensitivity::strong;
}

// The entry of a weak/standard/strong table that applies to the level.
template <class T>
constexpr T by_level(Sensitivity level, T weak, T standard, T strong) {
  switch (level) {
    case Sensitivity::weak:
      return weak;
    case Sensitivity::standard:
      return standard;
    case Sensitivity::strong:
      return strong;
  }
  return standard;
}

}  // namespace engine

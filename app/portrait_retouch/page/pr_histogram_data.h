// The colour histogram of a picture: counts per level 0..255 of each channel. Published as a shared,
// never written object; receivers repaint when the object changes.
#pragma once

#include <QMetaType>
#include <array>
#include <cstdint>
#include <memory>

struct PrHistogramData {
  std::array<std::uint32_t, 256> red{};
  std::array<std::uint32_t, 256> green{};
  std::array<std::uint32_t, 256> blue{};
};
using PrHistogramPtr = std::shared_ptr<const PrHistogramData>;
Q_DECLARE_METATYPE(PrHistogramPtr)

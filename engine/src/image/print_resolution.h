// A photo's print resolution as its file states it, and the forms the JFIF density and PNG's pHYs chunk
// write it in.
#pragma once

#include <cstdint>
#include <optional>

namespace engine {

enum class ResolutionUnit : uint8_t { Inch, Centimetre, Metre };

// Dots per `unit` across (x) and down (y); both positive and finite.
struct PrintResolution {
  double x = 0;
  double y = 0;
  ResolutionUnit unit = ResolutionUnit::Inch;

  bool operator==(const PrintResolution&) const = default;
};

// None unless both values are positive and finite.
std::optional<PrintResolution> print_resolution(double x, double y, ResolutionUnit unit);

// The JFIF form: units 1 (per inch) or 2 (per centimetre), each density rounded into 1…65535. Centimetres
// stay centimetres; a resolution per metre (PNG's unit) is written per inch, where 11811 per metre is 300.
struct JfifDensity {
  uint8_t units = 1;
  uint16_t x = 1;
  uint16_t y = 1;

  bool operator==(const JfifDensity&) const = default;
};
JfifDensity jfif_density(const PrintResolution& resolution);

// The pHYs form: dots per metre, each rounded into 1…2³¹−1 (PNG's largest four-byte value).
struct PngPixelsPerMetre {
  uint32_t x = 1;
  uint32_t y = 1;

  bool operator==(const PngPixelsPerMetre&) const = default;
};
PngPixelsPerMetre png_pixels_per_metre(const PrintResolution& resolution);

}  // namespace engine

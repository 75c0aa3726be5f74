// The 32 built-in backgrounds a cut-out is placed on (transparent, solid, linear or radial two-colour
// gradients), how each is painted on screen, and the background values the engine receives for it.
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <bridge/records/matting.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"

// How a swatch and the on-screen background are painted. Points are alignments in -1 … 1 with (0, 0) the box's
// middle; a radial radius is a fraction of the box's shorter side. Edge colours repeat beyond the ends.
struct PmScreenGradient {
  enum class Kind { Linear, Radial };
  Kind kind = Kind::Linear;
  QPointF begin{};   // linear
  QPointF end{};     // linear
  QPointF center{};  // radial
  double radius = 0;
  QList<QColor> stops{};  // evenly spread
};

struct PortraitMattingBackgroundPreset {
  QString name{};
  bool transparent = false;
  std::optional<QColor> color = std::nullopt;  // solid colour, or a gradient's first colour
  std::optional<PmScreenGradient> gradient = std::nullopt;
  std::optional<QColor> endColor = std::nullopt;  // a gradient's second colour as the engine receives it
  std::optional<double> gradientCenterX = std::nullopt;
  std::optional<double> gradientCenterY = std::nullopt;
  std::optional<double> gradientRadius = std::nullopt;
  std::optional<double> gradientLinearAngle = std::nullopt;
};

// In table order; built once.
APP_EXPORT const std::vector<PortraitMattingBackgroundPreset>& portraitMattingBackgroundPresets();
// The preset at the index clamped to the list.
APP_EXPORT const PortraitMattingBackgroundPreset& pmBackgroundPresetAt(std::int64_t index);
// A colour channel 0 … 1 as 0 … 255: rounded half away from zero, kept within the range.
APP_EXPORT std::uint8_t to255(double fraction);
// The ten background values: a solid preset its colour, a linear one both colours and the angle, a radial one
// both colours, centre and radius, the transparent one nothing.
APP_EXPORT bridge::MattingBackground pmBackgroundApiParams(const PortraitMattingBackgroundPreset& preset);

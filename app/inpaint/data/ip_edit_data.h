// The mask strokes and repair state of one photo, as its stroke file holds them. Points and radii are in
// the photo's display units (pixels divided by the device pixel ratio of the display they were drawn on);
// the file records that ratio so that another display reads the same photo pixels.
#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>

#include <expected>
#include <optional>
#include <vector>

#include "app_export.h"

struct APP_EXPORT IpStrokeData {
  static constexpr double kDefaultBrushRadius = 0.15;  // a file without a radius

  std::vector<QPointF> points{};  // in drawing order
  double brushRadius = kDefaultBrushRadius;
  bool isErase = false;  // removes mask painted by earlier strokes

  bool operator==(const IpStrokeData&) const = default;
};

struct APP_EXPORT IpImageEditData {
  std::vector<IpStrokeData> strokes{};  // committed strokes in drawing order
  int confirmedStrokeCount = 0;       // leading strokes that the repaired preview covers
  bool hasEdits = false;              // a repaired result exists
  std::optional<double> pixelRatio = std::nullopt;  // the device pixel ratio of the units; none in files of older versions

  // One JSON object without extra white space: "v" (1), "strokes", "confirmedStrokeCount", "hasEdits", and
  // "pixelRatio" when known.
  QByteArray toJsonText() const;
  // The record of a stroke file; an error names what is wrong. Missing or null keys take their defaults;
  // a value of the wrong type anywhere refuses the whole file.
  static std::expected<IpImageEditData, QString> fromJsonText(const QByteArray& text);
  // The same photo pixels in the units of a display of `currentRatio`: points and radii scaled by the
  // stored ratio over the current one. A record without a stored ratio keeps its numbers. The result
  // records `currentRatio`.
  IpImageEditData inUnitsOfRatio(double currentRatio) const;

  bool operator==(const IpImageEditData&) const = default;
};

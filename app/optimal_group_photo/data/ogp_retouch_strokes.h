// The retouch strokes of one photo and their file: compact JSON {"strokes": [...]} in the project's
// preview cache, written beside the file and renamed over it so that a cut-short write leaves the previous one.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>
#include <vector>

#include "app_export.h"

// Stroke kinds: 0 clone stamp, 1 eraser, 2 blur; 4 an eraser whose points are already the dab centres.
inline constexpr int kOgpStrokeKindCloneStamp = 0;
inline constexpr int kOgpStrokeKindEraser = 1;
inline constexpr int kOgpStrokeKindBlur = 2;
inline constexpr int kOgpStrokeKindEraserDabs = 4;

struct APP_EXPORT OgpRetouchStroke {
  std::vector<float> points;  // x0, y0, x1, y1, … in preview content pixels
  double brushRadius = 16;
  double sourceX = 0;
  double sourceY = 0;
  double opacity = 1;
  double hardness = 0.5;
  int kind = kOgpStrokeKindCloneStamp;
  std::int64_t commitSeq = 0;

  bool operator==(const OgpRetouchStroke&) const = default;
};

APP_EXPORT QByteArray ogpEncodeCloneStampStrokes(const std::vector<OgpRetouchStroke>& strokes);
// An error for malformed text or a known key of the wrong type. Strokes without a points array or with fewer
// than two numbers are dropped; a missing sequence takes the next number of a counter from 1.
APP_EXPORT std::expected<std::vector<OgpRetouchStroke>, QString> ogpDecodeCloneStampStrokes(const QByteArray& json);
// Writes the strokes (replacing the file whole), or deletes the file for none; creates the folder either way.
// Failures are returned.
APP_EXPORT std::expected<void, QString> ogpSaveCloneStampStrokes(const QString& path,
                                                                 const std::vector<OgpRetouchStroke>& strokes);
// Never fails: a missing, unreadable or malformed file gives no strokes.
APP_EXPORT std::vector<OgpRetouchStroke> ogpLoadCloneStampStrokes(const QString& path);
APP_EXPORT std::int64_t ogpMaxStrokeCommitSeq(const std::vector<OgpRetouchStroke>& strokes);

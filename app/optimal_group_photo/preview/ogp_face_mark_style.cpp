/*
 * Fixed table from a face's state to label text and colours; the colours are QRgb values with
 * alpha first, so the leading FF makes them opaque.
 */
#include "optimal_group_photo/preview/ogp_face_mark_style.h"

namespace {

constexpr QRgb kReplacedGreen = 0xFF00E64B;

}  // namespace

OgpFaceMarkStyle ogpReplacedFaceStyle() { return {QStringLiteral("已换"), kReplacedGreen, 0xFF66FF99}; }

OgpFaceMarkStyle ogpFaceMarkStyle(OgpFaceMarkIssue mark) {
  switch (mark) {
    case OgpFaceMarkIssue::closedEye:
      return {QStringLiteral("闭眼"), 0xFFFF4444, 0xFFFF8888};
    case OgpFaceMarkIssue::sideProfile:
      return {QStringLiteral("侧脸"), 0xFFFFCC00, 0xFFFFE066};
    case OgpFaceMarkIssue::pitchUp:
      return {QStringLiteral("仰头"), 0xFF3388FF, 0xFF66AAFF};
    case OgpFaceMarkIssue::pitchDown:
      return {QStringLiteral("低头"), 0xFF22CCCC, 0xFF66DDDD};
    case OgpFaceMarkIssue::headTilt:
      return {QStringLiteral("歪头"), 0xFFB366FF, 0xFFD199FF};
  }
  // Reached only by a value outside the listed marks: no label, and colour 0, which is fully
  // transparent.
  return {};
}

QRgb ogpUnmarkedFrameColour(bool replaced, bool hovered) {
  return replaced || hovered ? kReplacedGreen : 0xFFFFFFFF;
}

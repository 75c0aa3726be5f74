// Paints one cell of the smart pick photo grid: the thumbnail on a faint ground (or the "照片被删除" / "无法读取此文件"
// placeholder), the analysis veil while a pick runs, the issue chips, the optional information bar, and
// the frame, red for a photo with an issue. What a cell draws over its thumbnail is its face (the same for
// every cell that looks alike) and its words (the photo's own texts and chips): a cell whose picture comes
// dressed in its face already draws only its words over it.
#pragma once

#include <QImage>
#include <QRectF>

#include <QString>

#include <optional>

#include "app_export.h"
#include "smart_pick/data/sp_project.h"

class QPainter;
class SpCellTexts;

struct SpPhotoCellLook {
  const SpImage* photo = nullptr;
  std::optional<QImage> thumbnail;  // none: still decoding, or unreadable when `unreadable`
  // The thumbnail made ready at the cell's size on the cell's ground, corners cut (SpCellPictures); none: the
  // ground is filled and the thumbnail scaled while painting, quickly rather than smoothly.
  const QImage* picture = nullptr;
  // The picture dressed in the cell's face (SpCellFaces); taken in place of `picture` and the face.
  const QImage* dressed = nullptr;
  SpCellTexts* texts = nullptr;  // the lines laid out before; none: laid out for this paint alone
  bool unreadable = false;
  bool missing = false;  // the file is gone, not merely unreadable
  bool pickRunning = false;
  bool wholePhoto = true;  // false: the thumbnail fills the cell
  bool showInfo = false;
  bool hovered = false;
};

inline constexpr double kSpCellRadius = 4;
inline constexpr QRgb kSpCellGround = qRgba(255, 255, 255, 15);  // white at 6 %, under the thumbnail
inline constexpr QRgb kSpPageGround = qRgb(0x0E, 0x0E, 0x10);     // the project page under the grid

// What a cell draws over its thumbnail besides its words: the red tint and frame of a photo with an issue,
// the hover's light and frame, the analysis veil, the information bar's fading band and the "more" glyph.
struct SpCellFace {
  bool issue = false;
  bool hovered = false;
  QString veil;  // the veil's text; empty: no veil
  bool showInfo = false;
  bool operator==(const SpCellFace&) const = default;
};
APP_EXPORT size_t qHash(const SpCellFace& face, size_t seed = 0);
APP_EXPORT SpCellFace spCellFace(const SpPhotoCellLook& look);

APP_EXPORT void paintSpPhotoCell(QPainter& painter, const QRectF& cell, const SpPhotoCellLook& look);
// The face alone over what `painter` holds in `cell`, antialiased as the cell paints it.
APP_EXPORT void paintSpCellFace(QPainter& painter, const QRectF& cell, const SpCellFace& face);
// Whether the cell's words keep clear of the glyph and the frame, so that drawing them over the whole face
// looks as drawing them under the glyph and the frame does: every cell but very low masonry tiles.
APP_EXPORT bool spCellWordsClearOfFace(const QRectF& cell, const SpImage& photo, bool showInfo, SpCellTexts& texts);
// The veil's text while a pick runs ("挑图中", "排队中"); empty when no veil is shown.
APP_EXPORT QString spAnalysisVeilText(const SpImage& photo, bool pickRunning);

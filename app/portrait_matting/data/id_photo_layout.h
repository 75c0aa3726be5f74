// The print sheet of an ID photo, as pure integer geometry at 300 DPI: the three papers, the user's layout
// settings with their defaults and stored form, how many tiles a manual grid can hold, the automatic choice
// between upright and turned tiles, and where every tile lands on the sheet.
#pragma once

#include <QJsonObject>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "entity/id_photo_spec.h"

enum class IdPhotoLayoutOrientation { portrait = 0, landscape = 1 };

// "IdPhotoLayoutOrientation.portrait" or "IdPhotoLayoutOrientation.landscape".
APP_EXPORT QString idPhotoLayoutOrientationText(IdPhotoLayoutOrientation orientation);

struct APP_EXPORT IdPhotoPrintPaper {
  QString id;
  QString label;
  int longSidePx = 0;
  int shortSidePx = 0;
  double longSideMm = 0;
  double shortSideMm = 0;

  // Portrait: short side wide, long side high; landscape the other way round.
  QSizeF orientedSize(IdPhotoLayoutOrientation orientation) const;
  // "152×102mm": each side with one decimal only when it has a fraction.
  QString sizeLabel() const;
};

// The 6-inch, 5-inch and A4 papers, in the order the user is offered them.
APP_EXPORT const std::vector<IdPhotoPrintPaper>& idPhotoPrintPapers();
// The paper with that id; any other id gives the 6-inch paper.
APP_EXPORT const IdPhotoPrintPaper& idPhotoPrintPaperById(const QString& id);

inline constexpr int idPhotoMaxGridCount = 20;
inline constexpr const char* kIdPhotoLayoutSettingsKey = "pm_id_photo_layout_settings_v1";

struct IdPhotoLayoutSettingsChanges {
  std::optional<bool> autoLayout = std::nullopt;
  std::optional<int> cols = std::nullopt;
  std::optional<bool> cropLines = std::nullopt;
  std::optional<IdPhotoLayoutOrientation> orientation = std::nullopt;
  std::optional<QString> paperId = std::nullopt;
  std::optional<double> photoIntervalH = std::nullopt;
  std::optional<double> photoIntervalW = std::nullopt;
  std::optional<bool> photoRotated = std::nullopt;
  std::optional<int> rows = std::nullopt;
  std::optional<double> sidesIntervalH = std::nullopt;
  std::optional<double> sidesIntervalW = std::nullopt;
};

struct APP_EXPORT IdPhotoLayoutSettings {
  QString paperId = QStringLiteral("paper_6inch");
  IdPhotoLayoutOrientation orientation = IdPhotoLayoutOrientation::portrait;
  bool autoLayout = true;  // cols, rows and photoRotated are then chosen by judgeIdPhotoLayout
  int cols = 5;
  int rows = 2;
  bool photoRotated = false;
  double photoIntervalW = 30;  // gaps between tiles, sheet pixels
  double photoIntervalH = 30;
  double sidesIntervalW = 70;  // margins at the left and the right, each
  double sidesIntervalH = 50;  // margins at the top and the bottom, each
  bool cropLines = true;

  IdPhotoLayoutSettings copyWith(const IdPhotoLayoutSettingsChanges& changes) const;
  // With autoLayout and a spec of positive pixel size, the automatic grid's cols, rows and rotation.
  IdPhotoLayoutSettings withAutoLayoutFor(const IdPhotoSpec& spec, const IdPhotoPrintPaper& paper) const;
  QJsonObject toPersistMap() const;
  // Nothing stored: the defaults. Each entry on its own, a missing or unreadable one taking its default;
  // the orientation is kept to 0 … 1, cols to 1 … 8 and rows to 1 … 3.
  static IdPhotoLayoutSettings fromPersistMap(const std::optional<QJsonObject>& map);

  bool operator==(const IdPhotoLayoutSettings&) const = default;
};

struct IdPhotoLayoutGridLimits {
  int maxCols = 0;
  int maxRows = 0;
  bool operator==(const IdPhotoLayoutGridLimits&) const = default;
};

struct IdPhotoLayoutJudgeResult {
  int cols = 0;
  int rows = 0;
  bool photoRotated = false;
  int usedWidth = 0;
  int usedHeight = 0;
  bool operator==(const IdPhotoLayoutJudgeResult&) const = default;
};

struct APP_EXPORT IdPhotoLayoutGeometry {
  int sheetWidthPx = 0;
  int sheetHeightPx = 0;
  int photoWidthPx = 0;  // the spec's tile size before any turn
  int photoHeightPx = 0;
  int cols = 0;
  int rows = 0;
  bool photoRotated = false;
  int usedWidthPx = 0;
  int usedHeightPx = 0;
  std::vector<QPointF> origins;  // tile top-left corners, row by row from the top, left to right

  // The tile as it lies on the sheet.
  int tileWidthOnSheet() const { return photoRotated ? photoHeightPx : photoWidthPx; }
  int tileHeightOnSheet() const { return photoRotated ? photoWidthPx : photoHeightPx; }
  // At least one tile, the block within the sheet and every tile on it.
  bool isFeasible() const;

  bool operator==(const IdPhotoLayoutGeometry&) const = default;
};

// All sizes in sheet pixels. A block that exactly fills the available length does not fit.
APP_EXPORT IdPhotoLayoutGridLimits idPhotoLayoutGridLimits(int sheetWidth, int sheetHeight, int photoWidth,
                                                           int photoHeight, int photoIntervalW, int photoIntervalH,
                                                           int sidesIntervalW, int sidesIntervalH, bool photoRotated);
// The automatic grid: at most 8 columns and 3 rows; turned tiles only when they give strictly more.
APP_EXPORT IdPhotoLayoutJudgeResult judgeIdPhotoLayout(int sheetWidth, int sheetHeight, int photoWidth,
                                                       int photoHeight, int photoIntervalW, int photoIntervalH,
                                                       int sidesIntervalW, int sidesIntervalH);
// The sheet for the spec: the grid (automatic, or the manual one clamped to what fits and at least 1 × 1)
// centred on the oriented paper.
APP_EXPORT IdPhotoLayoutGeometry computeIdPhotoLayoutGeometry(const IdPhotoPrintPaper& paper,
                                                              const IdPhotoLayoutSettings& settings,
                                                              const IdPhotoSpec& spec);
// The manual grid's limits for the settings' paper, orientation, distances and rotation.
APP_EXPORT IdPhotoLayoutGridLimits idPhotoLayoutGridLimitsFor(const IdPhotoLayoutSettings& settings,
                                                              const IdPhotoSpec& spec);

// One photo offered for a print sheet: its id, file and resolved specification.
struct IdPhotoLayoutPreviewItem {
  std::int64_t imageId = 0;
  QString path;
  IdPhotoSpec spec;
};

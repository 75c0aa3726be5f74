// The size dialog's fields and rules: the strip's other side computed from the photos (and searched
// backwards from a target), the ratio lock of grid templates, the 65500 limit while typing and at saving.
#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <expected>
#include <optional>

#include "app_export.h"
#include "jigsaw/data/jigsaw_tool_state.h"

inline constexpr int kJigsawLargestSide = 65500;

// Sides of a long image from its cross size, with the state's border, spacing and known photo sizes.
struct APP_EXPORT JigsawStripSizer {
  double borderWidth = 0;
  double spacing = 0;
  QList<std::optional<QSize>> sizes;  // one per photo; a photo without a size adds nothing, not its gap either

  static JigsawStripSizer of(const JigsawToolState& state);
  // In whole pixels as the file is written; 0 without photos.
  int heightOfVerticalStrip(double width) const;
  int widthOfHorizontalStrip(double height) const;
  // The cross size whose strip comes closest to the target (the first found on a tie); 0 below 1.
  int solveHeightByTargetWidth(int targetWidth) const;
  int solveWidthByTargetHeight(int targetHeight) const;
  // The largest cross size whose strip is no longer than `longest`.
  int crossWithin(int longest, bool vertical) const;

 private:
  int length(double cross, bool vertical) const;
};

class APP_EXPORT JigsawSizeForm {
 public:
  explicit JigsawSizeForm(const JigsawToolState& state);

  const QString& widthText() const { return _width; }
  const QString& heightText() const { return _height; }
  bool locked() const { return _locked; }
  // Whether the lock can be changed at all (not for long images or SVG templates).
  bool ratioAdjustable() const;

  // The user's own edits; the form's updates of the other field follow at once.
  void editWidth(const QString& text);
  void editHeight(const QString& text);
  // The warning title when the lock cannot change; none when it toggled.
  std::optional<QString> toggleLock();
  // The size to store, with the fields set to it; the error title when a field is empty or 0.
  std::expected<QSize, QString> save();

 private:
  bool isLongImage() const { return _jigsawType == 1; }
  bool vertical() const { return _longImageType == 1; }
  void editSide(QString& edited, QString& other, const QString& text, bool widthEdited);

  int _jigsawType;
  int _longImageType;
  bool _svgTemplate;
  JigsawStripSizer _strip;
  QString _width;
  QString _height;
  bool _locked = true;
  double _ratio;
};

// The template records of the jigsaw: a built-in grid, an SVG template from the cloud list or an imported
// PSD template, each with its own geometry.
#pragma once

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <optional>
#include <variant>

#include "app_export.h"

enum class TemplateType { grid, svg, psd };

// "TemplateType." followed by the value name.
APP_EXPORT QString templateTypeText(TemplateType type);

// Covers row units rowStart <= r < rowEnd and column units colStart <= c < colEnd; shows photo `index`.
struct GridCell {
  int index = 0;
  int rowStart = 0;
  int rowEnd = 0;
  int colStart = 0;
  int colEnd = 0;
  bool operator==(const GridCell&) const = default;
};

struct GridLayout {
  int rows = 1;
  int columns = 1;
  QList<GridCell> cells;
  bool operator==(const GridLayout&) const = default;
};

// One photo slot of an SVG template, in the SVG's user coordinates with every transform applied.
struct SvgPhotoSlot {
  int index = 0;
  QPainterPath path;
  QRectF bounds;
};

struct SvgLayout {
  QString url;
  QList<SvgPhotoSlot> slots;
  std::optional<QString> svgContent;  // absent until parsed
};

// One photo slot of an imported PSD template: its rectangle in canvas pixels and the PNG whose alpha says
// where the photo shows, and the PNG of the template's layers drawn over the photo (empty when none).
struct PsdPhotoSlot {
  QRectF rect;
  QString maskPath;
  QString coverPath;
  bool operator==(const PsdPhotoSlot&) const = default;
};

struct PsdLayout {
  QString psdPath;
  QString previewPath;
  int canvasWidth = 0;
  int canvasHeight = 0;
  QList<PsdPhotoSlot> slots;
  bool operator==(const PsdLayout&) const = default;
};

using JigsawLayout = std::variant<GridLayout, SvgLayout, PsdLayout>;

struct JigsawTemplate {
  QString id;
  QString name;
  int photoCount = 0;
  TemplateType type = TemplateType::grid;
  JigsawLayout layout = GridLayout{};

  const GridLayout* grid() const { return std::get_if<GridLayout>(&layout); }
  const SvgLayout* svg() const { return std::get_if<SvgLayout>(&layout); }
  const PsdLayout* psd() const { return std::get_if<PsdLayout>(&layout); }
};

// The flips of one photo; created with both false.
struct ImageTransform {
  bool flipHorizontal = false;
  bool flipVertical = false;
  bool operator==(const ImageTransform&) const = default;
};

/*
 * Builds cover areas out of child widgets: a grid of three rows of three, one of two rows of
 * three, a region with content centred at its top, and a square avatar image. Both grids share one
 * placing helper, which asks the caller for a tile of a given size and puts a filler where none
 * comes back. Tile edges are rounded to whole pixels by separate functions, so layout can be
 * computed without building widgets.
 */
#include "page/component/project_card/cover_tiles.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "page/component/common/fade_in_image_widget.h"
#include "page/component/project_card/card_glyphs.h"

namespace {

constexpr int kGridSide = 3;
const QColor kFaint(255, 255, 255, 13);
const QColor kFiller(255, 255, 255, 26);
constexpr int kSixCellRows = 2;
const QColor kGlyph(255, 255, 255, 77);

// Start and length of span `index` of three over `extent`, with 1-pixel gaps between spans.
std::pair<int, int> span(int index, int extent) {
  // Rounding running edges instead of lengths makes the spans fill the extent: 100 gives starts 0,
  // 34 and 67 with lengths 33, 32 and 33, plus two gaps. An extent below 2 counts as 0 instead of
  // going negative.
  const double share = std::max(0, extent - (kGridSide - 1)) / double{kGridSide};
  const int start = static_cast<int>(std::lround(index * share));
  const int end = static_cast<int>(std::lround((index + 1) * share));
  return {start + index, end - start};
}

class FaintBox final : public QWidget {
 public:
  FaintBox(QSize size, double iconSize, CardGlyph glyph, QColor fill = kFaint, QColor iconColour = kGlyph)
      : _fill(fill) {
    setFixedSize(size);
    if (iconSize > 0) {
      auto* icon = new CardGlyphWidget(glyph, iconSize, iconColour, this);
      icon->move((size.width() - icon->width()) / 2, (size.height() - icon->height()) / 2);
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), _fill); }

 private:
  QColor _fill;
};

// A widget of `size` holding `count` tiles at `rectOf(k)`, built by `tile` (null: `filler`).
std::unique_ptr<QWidget> placeTiles(QSize size, int count, const std::function<QRect(int)>& rectOf,
                                    const std::function<std::unique_ptr<QWidget>(int k, QSize tile)>& tile,
                                    const std::function<std::unique_ptr<QWidget>(QSize)>& filler) {
  auto grid = std::make_unique<QWidget>();
  grid->setFixedSize(size);
  for (int k = 0; k < count; ++k) {
    const QRect box = rectOf(k);
    std::unique_ptr<QWidget> content = tile(k, box.size());
    if (!content) content = filler(box.size());
    QWidget* placed = content.release();  // owned by the grid from here on
    // Tiles get their parent before the grid is shown, so they appear with it; one added to a
    // visible grid would need its own show().
    placed->setParent(grid.get());
    placed->setGeometry(box);
    placed->setObjectName(QStringLiteral("coverTile%1").arg(k));
  }
  return grid;
}

int roundedEdge(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

// Tiles run row by row: k = 5 is the last column of the middle row.
QRect coverGridTile(int k, QSize area) {
  const auto [x, width] = span(k % kGridSide, area.width());
  const auto [y, height] = span(k / kGridSide, area.height());
  return QRect(x, y, width, height);
}

std::unique_ptr<QWidget> buildCoverTileGrid(QSize area,
                                            const std::function<std::unique_ptr<QWidget>(int k, QSize tile)>& tile) {
  return placeTiles(
      area, kGridSide * kGridSide, [area](int k) { return coverGridTile(k, area); }, tile,
      [](QSize size) { return faintCoverBox(size); });
}

std::unique_ptr<QWidget> faintCoverBox(QSize size, double photoIconSize, std::optional<QColor> iconColour) {
  return std::make_unique<FaintBox>(size, photoIconSize, CardGlyph::Photo, kFaint, iconColour.value_or(kGlyph));
}

std::unique_ptr<QWidget> coverFillerTile(QSize size) {
  return std::make_unique<FaintBox>(size, 0, CardGlyph::Photo, kFiller);
}

double coverCellSide(double width) { return (width - (kGridSide - 1)) / kGridSide; }

// The tighter direction decides: 200 by 120 allows 66 across but (120 - 1) / 2 = 59.5 down, so the
// side is 59.5.
double sixCellCoverSide(double width, double height) {
  return std::min(coverCellSide(width), (height - (kSixCellRows - 1)) / kSixCellRows);
}

// With width 200 and side 59.5 the row is 180.5 wide and starts at 9.75. Tile 0 then runs from
// edge 10 to 69 and tile 1 from 70 to 130: widths differ by a pixel, but the gap stays 1.
QRect sixCellCoverTile(int k, double width, double side) {
  const double rowWidth = kGridSide * side + (kGridSide - 1);
  const double left = (width - rowWidth) / 2 + (k % kGridSide) * (side + 1);
  const double top = (k / kGridSide) * (side + 1);
  const QPoint start(roundedEdge(left), roundedEdge(top));
  // QRect counts its second corner as inside, hence the step back by one pixel.
  return QRect(start, QPoint(roundedEdge(left + side), roundedEdge(top + side)) - QPoint(1, 1));
}

std::unique_ptr<QWidget> buildSixCellCoverGrid(
    double width, double side, const std::function<std::unique_ptr<QWidget>(int k, QSize tile)>& tile) {
  const QSize size(roundedEdge(width), roundedEdge(kSixCellRows * side + (kSixCellRows - 1)));
  return placeTiles(
      size, kSixCellRows * kGridSide, [width, side](int k) { return sixCellCoverTile(k, width, side); }, tile,
      &coverFillerTile);
}

std::unique_ptr<QWidget> buildTopCentredCoverRegion(QSize area, std::unique_ptr<QWidget> content) {
  auto region = std::make_unique<FaintBox>(area, 0, CardGlyph::Photo);
  region->setObjectName(QStringLiteral("coverRegion"));
  if (content) {
    QWidget* placed = content.release();  // owned by the region from here on
    placed->setParent(region.get());
    // Reads the content's current width, so content must have its size before it is passed in.
    placed->move((area.width() - placed->width()) / 2, 0);
  }
  return region;
}

CoverAvatarImage::CoverAvatarImage(QString path, double side, double cornerRadius, QWidget* parent)
    : QWidget(parent), _path(std::move(path)) {
  const int length = std::max(1, static_cast<int>(std::lround(side)));
  setFixedSize(length, length);
  if (cornerRadius > 0) {
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, length, length), cornerRadius, cornerRadius);
    // A mask cuts child widgets too, so picture and placeholder both get the round corners, with
    // hard edges, as a region has no partly covered pixels.
    setMask(QRegion(clip.toFillPolygon().toPolygon()));
  }
  const auto placeholder = [length] {
    return std::unique_ptr<QWidget>(new FaintBox(QSize(length, length), length / 2.0, CardGlyph::Person));
  };
  if (!_path.isEmpty()) {
    if (auto created = FadeInImageWidget::create(FadeInImageSource{.filePath = _path}, ImageFit::Cover, placeholder)) {
      _image = created->release();
      _image->setParent(this);
      _image->setGeometry(rect());
      // An image already in error is dropped so that the placeholder below takes its place;
      // otherwise construction ends here.
      if (!_image->showsError()) return;
      delete _image;
      _image = nullptr;
    }
  }
  _placeholder = placeholder().release();
  _placeholder->setParent(this);
}

bool CoverAvatarImage::showsPlaceholder() const { return _placeholder != nullptr; }

/*
 * Lays out the photos to choose from as rows of square tiles and reports which one is tapped or
 * asked to be previewed. The grid works out the tile side from its own width, then each tile sizes
 * itself and requests its picture at a matching decode width. A tile stacks three children,
 * picture, border and preview button, and the border asks the tile for its colour whenever it
 * paints. Tapping does not mark a tile by itself: the choice shows only after setChosen is called.
 */
#include "optimal_group_photo/page/dialogs/ogp_base_image_grid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "optimal_group_photo/preview/ogp_file_fade_in.h"
#include "optimal_group_photo/tools/ogp_hover_button.h"

namespace {

// ogpBaseGridTileSide subtracts 3 gaps, one fewer than the columns, so the two must change
// together.
constexpr int kColumns = 4;
constexpr double kCornerRadius = 6;
constexpr int kPreviewSide = 22;
constexpr int kPreviewInset = 4;
const QColor kChosenGreen(0x00, 0xE6, 0x4B);

// Draws the tile's border over the picture without taking the pointer.
class TileBorder final : public QWidget {
 public:
  explicit TileBorder(const OgpBaseImagePickTile* tile, QWidget* parent) : QWidget(parent), _tile(tile) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const QColor colour = _tile->borderColour();
    if (!colour.isValid()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2));
    // Pulled in by 1 because the pen is 2 wide and centred on the outline; otherwise its outer
    // half would be cut off at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCornerRadius, kCornerRadius);
  }

 private:
  const OgpBaseImagePickTile* _tile;
};

// The small magnifier button in the tile's corner.
class PreviewButton final : public OgpHoverButton {
 public:
  explicit PreviewButton(QWidget* parent) : OgpHoverButton(parent) {
    setFixedSize(kPreviewSide, kPreviewSide);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("预览大图"));
    setObjectName(QStringLiteral("baseImagePreviewButton"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, hovered() ? 184 : 133));
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
    // A magnifier of size 11 in white at 95 %.
    const QRectF icon(QPointF(5.5, 5.5), QSizeF(11, 11));
    painter.setPen(QPen(QColor(255, 255, 255, 242), 1.4, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(icon.topLeft(), QSizeF(7.5, 7.5)));
    // On the diagonal the lens ends about 6.4 from the icon's corner (3.75 + 3.75 × 0.707), so the
    // handle starts just outside it.
    painter.drawLine(icon.topLeft() + QPointF(6.6, 6.6), icon.bottomRight());
  }
};

}  // namespace

// Width 394 gives (394 - 24) / 4 = 92.5. A width of 0 falls back to the same result, and a width
// of 20 would give -1, which is raised to 1.
double ogpBaseGridTileSide(double width) {
  const double w = std::isfinite(width) && width > 0 ? width : kOgpBaseGridFallbackWidth;
  return std::clamp((w - 3 * kOgpBaseGridGap) / kColumns, 1.0, 512.0);
}

// Side 92 gives 230; side 40 would give 100 and is raised to 120; side 300 would give 750 and is
// cut to 560.
int ogpBaseTileDecodeWidth(double side) { return static_cast<int>(std::clamp(std::lround(2.5 * side), 120L, 560L)); }

OgpBaseImagePickTile::OgpBaseImagePickTile(QString file, bool selected, std::function<void()> onTap,
                                           std::function<void()> onPreview, QWidget* parent)
    : QWidget(parent), _file(std::move(file)), _selected(selected), _onTap(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  _image = new OgpFileFadeIn(ImageFit::Cover, this);
  // Clicks on the picture have to reach the tile underneath. The preview button keeps its own, so
  // pressing it does not also choose the photo.
  _image->setAttribute(Qt::WA_TransparentForMouseEvents);
  _border = new TileBorder(this, this);
  _preview = new PreviewButton(this);
  _preview->hide();
  connect(_preview, &QAbstractButton::clicked, this, [onPreview = std::move(onPreview)] {
    if (onPreview) onPreview();
  });
  // The border colour also depends on the button's hover state, so a change there needs a repaint.
  connect(_preview, &OgpHoverButton::hoverChanged, _border, qOverload<>(&QWidget::update));
}

void OgpBaseImagePickTile::setSide(int side) {
  setFixedSize(side, side);
  const int decodeWidth = ogpBaseTileDecodeWidth(side);
  // The first argument joins file and decode width, such as photo.jpg@230 for side 92, so it
  // differs when the same photo is wanted at another size.
  _image->setFile(_file + QLatin1Char('@') + QString::number(decodeWidth), _file, QSize(decodeWidth, 0));
}

void OgpBaseImagePickTile::setSelected(bool selected) {
  if (_selected == selected) return;
  _selected = selected;
  _border->update();
}

// Hovering wins over being chosen: a chosen tile turns white under the pointer and green again
// afterwards. An invalid colour means no border.
QColor OgpBaseImagePickTile::borderColour() const {
  if (_hovered || _preview->hovered()) return Qt::white;
  if (_selected) return kChosenGreen;
  return {};
}

void OgpBaseImagePickTile::_setHovered(bool hovered) {
  if (_hovered == hovered) return;
  _hovered = hovered;
  _preview->setVisible(hovered);
  _border->update();
}

void OgpBaseImagePickTile::enterEvent(QEnterEvent* event) {
  _setHovered(true);
  QWidget::enterEvent(event);
}

void OgpBaseImagePickTile::leaveEvent(QEvent* event) {
  _setHovered(false);
  QWidget::leaveEvent(event);
}

void OgpBaseImagePickTile::mouseReleaseEvent(QMouseEvent* event) {
  // The tap counts on release, so dragging off the tile before letting go cancels it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
}

void OgpBaseImagePickTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 15));
  painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}

void OgpBaseImagePickTile::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _image->setGeometry(rect());
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  // Painting rounded corners on the tile does not clip its children, so the picture needs a mask
  // of its own.
  _image->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
  _border->setGeometry(rect());
  _preview->move(width() - kPreviewInset - kPreviewSide, height() - kPreviewInset - kPreviewSide);
  // Stacking from the bottom up is picture, border, button, so the border stays visible and the
  // button is not crossed by it.
  _border->raise();
  _preview->raise();
}

OgpBaseImageGrid::OgpBaseImageGrid(std::vector<OgpBaseGridEntry> entries, std::function<void(std::int64_t)> onChoose,
                                   std::function<void(std::int64_t)> onPreview, QWidget* parent)
    : QWidget(parent), _entries(std::move(entries)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Layouts ask for heightForWidth only when the size policy says so.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  for (const OgpBaseGridEntry& entry : _entries) {
    const std::int64_t id = entry.id;
    // Tiles are children of the grid, which deletes them, and share their index with _entries.
    // onChoose and onPreview are called without a check, so both must be set.
    _tiles.push_back(new OgpBaseImagePickTile(
        entry.displayFile, false, [onChoose, id] { onChoose(id); }, [onPreview, id] { onPreview(id); }, this));
  }
}

void OgpBaseImageGrid::setChosen(std::int64_t id) {
  // An id that no entry has clears the choice.
  for (std::size_t i = 0; i < _tiles.size(); ++i) _tiles[i]->setSelected(_entries[i].id == id);
}

int OgpBaseImageGrid::heightForWidth(int width) const {
  const double side = ogpBaseGridTileSide(width);
  const int rows = (static_cast<int>(_tiles.size()) + kColumns - 1) / kColumns;
  // Five tiles at width 394 make 2 rows: 2 × 92.5 + 8 = 193. No tiles give 0, as the formula would
  // come to -8.
  return rows == 0 ? 0 : static_cast<int>(std::ceil(rows * side + (rows - 1) * kOgpBaseGridGap));
}

QSize OgpBaseImageGrid::sizeHint() const {
  const int width = static_cast<int>(kOgpBaseGridFallbackWidth);
  return {width, heightForWidth(width)};
}

void OgpBaseImageGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _side = ogpBaseGridTileSide(width());
  // Sizes are rounded down but positions use the unrounded side, so errors do not add up along a
  // row: at width 394, tiles of 92 start at 0, 100, 201 and 301.
  const int side = std::max(1, static_cast<int>(std::floor(_side)));
  for (std::size_t i = 0; i < _tiles.size(); ++i) {
    const int column = static_cast<int>(i) % kColumns;
    const int row = static_cast<int>(i) / kColumns;
    _tiles[i]->setSide(side);
    _tiles[i]->move(static_cast<int>(column * (_side + kOgpBaseGridGap)), static_cast<int>(row * (_side + kOgpBaseGridGap)));
  }
}

#include "page/component/project_card/cover_tiles.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "page/component/common/fade_in_image_widget.h"
#include "page/component/project_card/card_glyphs.h"

namespace {

constexpr int kGridSide = 3;
const QColor kFaint(255, 255, 255, 13);
const QColor kGlyph(255, 255, 255, 77);

// Start and length of span `index` of three over `extent`, with 1-pixel gaps between spans.
std::pair<int, int> span(int index, int extent) {
  const double share = std::max(0, extent - (kGridSide - 1)) / double{kGridSide};
  const int start = static_cast<int>(std::lround(index * share));
  const int end = static_cast<int>(std::lround((index + 1) * share));
  return {start + index, end - start};
}

class FaintBox final : public QWidget {
 public:
  FaintBox(QSize size, double iconSize, CardGlyph glyph) {
    setFixedSize(size);
    if (iconSize > 0) {
      auto* icon = new CardGlyphWidget(glyph, iconSize, kGlyph, this);
      icon->move((size.width() - icon->width()) / 2, (size.height() - icon->height()) / 2);
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kFaint); }
};

}  // namespace

QRect coverGridTile(int k, QSize area) {
  const auto [x, width] = span(k % kGridSide, area.width());
  const auto [y, height] = span(k / kGridSide, area.height());
  return QRect(x, y, width, height);
}

std::unique_ptr<QWidget> buildCoverTileGrid(QSize area,
                                            const std::function<std::unique_ptr<QWidget>(int k, QSize tile)>& tile) {
  auto grid = std::make_unique<QWidget>();
  grid->setFixedSize(area);
  for (int k = 0; k < kGridSide * kGridSide; ++k) {
    const QRect box = coverGridTile(k, area);
    std::unique_ptr<QWidget> content = tile(k, box.size());
    if (!content) content = faintCoverBox(box.size());
    QWidget* placed = content.release();  // owned by the grid from here on
    placed->setParent(grid.get());
    placed->setGeometry(box);
    placed->setObjectName(QStringLiteral("coverTile%1").arg(k));
  }
  return grid;
}

std::unique_ptr<QWidget> faintCoverBox(QSize size, double photoIconSize) {
  return std::make_unique<FaintBox>(size, photoIconSize, CardGlyph::Photo);
}

CoverAvatarImage::CoverAvatarImage(QString path, double side, double cornerRadius, QWidget* parent)
    : QWidget(parent), _path(std::move(path)) {
  const int length = std::max(1, static_cast<int>(std::lround(side)));
  setFixedSize(length, length);
  if (cornerRadius > 0) {
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, length, length), cornerRadius, cornerRadius);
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
      if (!_image->showsError()) return;
      delete _image;
      _image = nullptr;
    }
  }
  _placeholder = placeholder().release();
  _placeholder->setParent(this);
}

bool CoverAvatarImage::showsPlaceholder() const { return _placeholder != nullptr; }

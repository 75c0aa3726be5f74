/*
 * Builds the cover as a widget of exactly the given area. The number of known paths and the photo
 * count together choose the layout, and each photo falls back to the placeholder of its own place.
 * Widgets are held by unique_ptr until a Qt parent takes them over, so each is released only after
 * its parent is set.
 */
#include "smart_pick/page/pane/sp_project_cover.h"

#include <QLabel>
#include <algorithm>

#include "page/component/common/fade_in_image_widget.h"
#include "page/component/project_card/card_sizes.h"
#include "page/component/project_card/cover_tiles.h"

namespace {

constexpr double kFullGlyph = 50;
constexpr double kHalfGlyph = 28;
const QColor kFullGlyphColour(255, 255, 255, 26);
const QColor kHalfGlyphColour(255, 255, 255, 20);
constexpr int kDividerWidth = 1;

std::unique_ptr<QWidget> fullPlaceholder(QSize area) {
  // The glyph grows with the cover: an area twice kBaseWidth wide gets a glyph of 100.
  auto box = faintCoverBox(area, kFullGlyph * area.width() / project_card_sizes::kBaseWidth, kFullGlyphColour);
  box->setObjectName(QStringLiteral("placeholderCover"));
  return box;
}

// `scale` comes from the width of the whole cover, not of the half, so the glyphs of both halves
// have the same size.
std::unique_ptr<QWidget> halfPlaceholder(QSize area, double scale) {
  auto box = faintCoverBox(area, kHalfGlyph * scale, kHalfGlyphColour);
  box->setObjectName(QStringLiteral("halfPlaceholder"));
  return box;
}

// The photo covering `area`, decoded about the size it is shown at (wide enough to cover halves of up to
// twice their height); `placeholder` where it cannot be shown.
std::unique_ptr<QWidget> coverPhoto(const QString& path, QSize area, FadeInImageWidget::ErrorBuilder placeholder) {
  if (path.isEmpty()) return placeholder();
  // For a half of 99 × 112 this gives max(99, 224) = 224: a 2:1 landscape photo must be 224 wide
  // to be 112 high, and a smaller decode would be stretched.
  const int decodeWidth = std::max(area.width(), 2 * area.height());
  auto created = FadeInImageWidget::create(FadeInImageSource{.filePath = path, .cacheWidth = decodeWidth},
                                           ImageFit::Cover, placeholder);
  // A failed create leaves no widget that could show the error, so the placeholder is built here
  // directly.
  if (!created) return placeholder();
  (*created)->setFixedSize(area);
  (*created)->setObjectName(QStringLiteral("coverPhoto"));
  return std::move(*created);
}

// The veil is a child of `half`, which deletes it. It must be added after the photo, since later
// siblings are stacked on top.
void addVeil(QWidget* half, const QString& text, double scale) {
  auto* veil = new QLabel(text, half);
  veil->setObjectName(QStringLiteral("coverVeil"));
  veil->setAlignment(Qt::AlignCenter);
  QFont font = veil->font();
  font.setPixelSize(project_card_sizes::px(11 * scale));
  veil->setFont(font);
  veil->setStyleSheet(QStringLiteral("QLabel { background: rgba(0, 0, 0, 140); color: rgba(255, 255, 255, 242); }"));
  veil->setGeometry(half->rect());
}

std::unique_ptr<QWidget> halves(const std::vector<QString>& paths, std::int64_t photoCount, QSize area) {
  const double scale = area.width() / project_card_sizes::kBaseWidth;
  auto cover = std::make_unique<QWidget>();
  cover->setObjectName(QStringLiteral("halvesCover"));
  cover->setFixedSize(area);
  cover->setAttribute(Qt::WA_StyledBackground);
  cover->setStyleSheet(QStringLiteral("#halvesCover { background: rgba(0, 0, 0, 89); }"));  // the divider
  // The left half rounds down and the right one takes the rest, so the widths add up to the area:
  // 200 gives 99 + 1 + 100.
  const int leftWidth = (area.width() - kDividerWidth) / 2;
  const QSize leftSize(leftWidth, area.height());
  const QSize rightSize(area.width() - kDividerWidth - leftWidth, area.height());
  const auto placeholderOf = [scale](QSize size) { return [size, scale] { return halfPlaceholder(size, scale); }; };

  std::unique_ptr<QWidget> left = coverPhoto(paths.front(), leftSize, placeholderOf(leftSize));
  left->setParent(cover.get());
  left.release()->setGeometry(QRect(QPoint(0, 0), leftSize));  // owned by the cover from here on

  auto right = std::make_unique<QWidget>();
  right->setObjectName(QStringLiteral("rightHalf"));
  right->setFixedSize(rightSize);
  // The photo count chooses this layout, so there may be just one path: five photos with one known
  // path show a placeholder on the right and no veil.
  std::unique_ptr<QWidget> content =
      paths.size() >= 2 ? coverPhoto(paths[1], rightSize, placeholderOf(rightSize)) : halfPlaceholder(rightSize, scale);
  content->setParent(right.get());
  content.release()->setGeometry(right->rect());
  if (const QString veil = spCoverVeilText(paths, photoCount); !veil.isEmpty()) addVeil(right.get(), veil, scale);
  right->setParent(cover.get());
  right.release()->setGeometry(QRect(QPoint(leftWidth + kDividerWidth, 0), rightSize));
  return cover;
}

}  // namespace

SpCoverKind spCoverKind(const std::vector<QString>& paths, std::int64_t photoCount) {
  // The other two kinds read paths.front(), so an empty list has to end here whatever the count
  // says.
  if (photoCount == 0 || paths.empty()) return SpCoverKind::Placeholder;
  return photoCount == 1 ? SpCoverKind::Single : SpCoverKind::Halves;
}

QString spCoverVeilText(const std::vector<QString>& paths, std::int64_t photoCount) {
  // Two photos are both visible and need no text; two paths with a count of 3 give "共3张".
  if (paths.size() < 2 || photoCount <= 2) return {};
  return QStringLiteral("共") + QString::number(photoCount) + QStringLiteral("张");
}

std::unique_ptr<QWidget> buildSpProjectCover(const std::vector<QString>& paths, std::int64_t photoCount, QSize area) {
  switch (spCoverKind(paths, photoCount)) {
    case SpCoverKind::Placeholder:
      return fullPlaceholder(area);
    case SpCoverKind::Single:
      return coverPhoto(paths.front(), area, [area] { return fullPlaceholder(area); });
    case SpCoverKind::Halves:
      return halves(paths, photoCount, area);
  }
  // Reached only by a value outside the enumerators; the caller still gets a widget.
  return fullPlaceholder(area);
}

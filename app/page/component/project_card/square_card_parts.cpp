/*
 * Scales the fixed card design to a square cell of another size and builds the cover and the
 * creation-time line that go into such a card. The functions keep no state.
 */
#include "page/component/project_card/square_card_parts.h"

#include <QLabel>

#include "page/component/project_card/card_sizes.h"
#include "page/component/project_card/card_text_label.h"
#include "page/component/project_card/cover_mosaic.h"
#include "page/component/project_card/cover_tiles.h"
#include "utils/date_format_util.h"

namespace {

constexpr double kDesignSide = project_card_sizes::kFixedSide;
constexpr double kDesignInfoHeight = 62;
constexpr double kPlaceholderIconSize = 50;

}  // namespace

// The strip follows the cell's height and the scale its width: with a design side of 220, a 330 ×
// 330 cell gets a strip of 62 * 330 / 220 = 93 and a scale of 1.5.
ProjectCardMetrics squareProjectCardMetrics(QSizeF cell) {
  ProjectCardMetrics metrics = ProjectCardMetrics::fixed();
  metrics.size = cell;
  metrics.infoHeight = cell.height() * kDesignInfoHeight / kDesignSide;
  metrics.scale = cell.width() / kDesignSide;
  return metrics;
}

std::unique_ptr<QWidget> squareCardCover(const QStringList& photos, qint64 imageCount, QSizeF size) {
  const QSize area = size.toSize();
  if (photos.isEmpty()) {
    // The icon shrinks with the cover: at a width of 110 it is 50 * 110 / 220 = 25.
    auto placeholder = faintCoverBox(area, kPlaceholderIconSize * area.width() / kDesignSide);
    placeholder->setObjectName(QStringLiteral("placeholderCover"));
    return placeholder;
  }
  auto mosaic = buildProjectMosaicCover(photos, imageCount, area);
  mosaic->setObjectName(QStringLiteral("photoCover"));
  return mosaic;
}

std::unique_ptr<QWidget> createdAtCardDetails(qint64 createdAtMs, const QDateTime& now, double scale, double width) {
  const QString text = QStringLiteral("创建于 ") + DateFormatUtil::format(createdAtMs, now);
  auto label = std::make_unique<CardTextLabel>();
  label->setObjectName(QStringLiteral("createdAt"));
  QFont font = label->font();
  font.setPixelSize(project_card_sizes::px(12 * scale));
  label->setFont(font);
  label->setToolTip(text);
  label->setFixedWidth(static_cast<int>(width));
  // Measured with the label's own font and the same truncated width as the label, so the elided
  // line fits: 150.9 counts as 150 in both places.
  label->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, static_cast<int>(width)));
  return label;
}

#include "page/component/project_card/card_count_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "page/component/project_card/card_sizes.h"

namespace {

constexpr double kCountTextSize = 12;
constexpr double kDateTextSize = 10;
constexpr double kIconGap = 5;
constexpr double kCountGap = 15;

QLabel* lineLabel(const QString& text, double pixelSize, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPixelSize(project_card_sizes::px(pixelSize));
  label->setFont(font);
  return label;
}

}  // namespace

std::unique_ptr<QWidget> buildCardCountLine(double scale, double width, const std::vector<CardCount>& counts,
                                            const QString& createdText) {
  auto row = std::make_unique<QWidget>();
  row->setFixedWidth(static_cast<int>(width));
  auto* layout = new QHBoxLayout(row.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (i > 0) layout->addSpacing(project_card_sizes::px(kCountGap * scale));
    layout->addWidget(new CardGlyphWidget(counts[i].glyph, counts[i].iconSize * scale, Qt::white, row.get()));
    layout->addSpacing(project_card_sizes::px(kIconGap * scale));
    QLabel* label = lineLabel(QString::number(counts[i].count), kCountTextSize * scale, row.get());
    label->setObjectName(counts[i].objectName);
    layout->addWidget(label);
  }
  const int left =
      std::max(0, static_cast<int>(width) - layout->sizeHint().width() - project_card_sizes::px(kIconGap * scale));
  QLabel* created = lineLabel(createdText, kDateTextSize * scale, row.get());
  created->setObjectName(QStringLiteral("createdAt"));
  created->setToolTip(createdText);
  created->setText(QFontMetrics(created->font()).elidedText(createdText, Qt::ElideRight, left));
  created->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->addStretch();
  layout->addWidget(created);
  return row;
}

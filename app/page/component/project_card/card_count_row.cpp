#include "page/component/project_card/card_count_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "page/component/project_card/card_sizes.h"

namespace {

QLabel* rowLabel(const QString& text, double pixelSize, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPixelSize(project_card_sizes::px(pixelSize));
  label->setFont(font);
  return label;
}

}  // namespace

std::unique_ptr<QWidget> buildCardCountRow(double scale, double width, const CardCounter& first,
                                           const CardCounter& second, const QString& createdText) {
  auto row = std::make_unique<QWidget>();
  row->setFixedWidth(static_cast<int>(width));
  auto* layout = new QHBoxLayout(row.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const auto addCount = [&](const CardCounter& counter) {
    layout->addWidget(new CardGlyphWidget(counter.glyph, counter.glyphSize * scale, Qt::white, row.get()));
    layout->addSpacing(project_card_sizes::px(5 * scale));
    QLabel* label = rowLabel(QString::number(counter.count), 12 * scale, row.get());
    label->setObjectName(counter.objectName);
    layout->addWidget(label);
  };
  addCount(first);
  layout->addSpacing(project_card_sizes::px(15 * scale));
  addCount(second);
  // The creation time takes what the counts leave, on one line, elided.
  const int left = std::max(0, static_cast<int>(width) - layout->sizeHint().width() - project_card_sizes::px(5 * scale));
  QLabel* created = rowLabel(createdText, 10 * scale, row.get());
  created->setObjectName(QStringLiteral("createdAt"));
  created->setToolTip(createdText);
  created->setText(QFontMetrics(created->font()).elidedText(createdText, Qt::ElideRight, left));
  created->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->addStretch();
  layout->addWidget(created);
  return row;
}

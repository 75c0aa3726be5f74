#include "optimal_group_photo/page/ogp_import_progress_item_tile.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

#include "optimal_group_photo/page/ogp_import_dialog_style.h"
#include "optimal_group_photo/page/ogp_import_progress_texts.h"

namespace {

constexpr int kOgpTileNameWidth = 150;

QColor ogpStatusColour(OgpImportRowStatus status) {
  switch (status) {
    case OgpImportRowStatus::failed:
      return ogpImportRed();
    case OgpImportRowStatus::finished:
      return ogpImportGreen();
    case OgpImportRowStatus::queued:
    case OgpImportRowStatus::waiting:
      return ogpImportSecondary();
    case OgpImportRowStatus::running:
      return Qt::white;
  }
  return Qt::white;
}

// The hint with its counter in a box of stable width.
QWidget* ogpHintWidget(const QString& hint) {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const QString text = QStringLiteral("· ") + hint;
  const std::optional<OgpHintCounter> counter = ogpHintCounter(text);
  if (!counter) {
    layout->addWidget(ogpImportLabel(text, 12, 400, ogpImportSecondary()));
  } else {
    layout->addWidget(ogpImportLabel(counter->before, 12, 400, ogpImportSecondary()));
    QLabel* digits = ogpImportLabel(counter->counter, 12, 400, ogpImportSecondary());
    digits->setObjectName(QStringLiteral("hintCounter"));
    digits->setAlignment(Qt::AlignCenter);
    digits->setFixedWidth(counter->boxWidth);
    layout->addWidget(digits);
    layout->addWidget(ogpImportLabel(counter->after, 12, 400, ogpImportSecondary()));
  }
  layout->addStretch();
  return box;
}

QProgressBar* ogpTileProgressBar(const OgpImportRowTexts& texts) {
  auto* bar = new QProgressBar;
  bar->setTextVisible(false);
  bar->setFixedHeight(4);
  bar->setRange(0, 1000);
  bar->setValue(static_cast<int>(std::lround(texts.percent * 10)));
  const QColor fill = texts.status == OgpImportRowStatus::failed ? ogpImportRed() : ogpImportGreen();
  bar->setStyleSheet(
      QStringLiteral("QProgressBar { background: rgba(255,255,255,20); border: none; border-radius: 2px; }"
                     "QProgressBar::chunk { background: %1; border-radius: 2px; }")
          .arg(fill.name()));
  return bar;
}

}  // namespace

QWidget* ogpImportProgressItemTile(const OgpImportImageItem& item) {
  const OgpImportRowTexts texts = ogpImportRowTexts(item);
  auto* row = new QWidget;
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto* line = new QHBoxLayout;
  const bool waiting = texts.status == OgpImportRowStatus::waiting;
  QLabel* name = ogpImportLabel(QFileInfo(item.path).fileName(), 13, 500, waiting ? ogpImportSecondary() : Qt::white);
  name->setMaximumWidth(kOgpTileNameWidth);
  name->setText(name->fontMetrics().elidedText(name->text(), Qt::ElideRight, kOgpTileNameWidth));
  line->addWidget(name);
  if (!texts.hint.isEmpty()) line->addWidget(ogpHintWidget(texts.hint), 1);
  QLabel* status = ogpImportLabel(texts.statusText, 12, 400, ogpStatusColour(texts.status));
  status->setObjectName(QStringLiteral("rowStatus"));
  status->setFixedWidth(52);
  status->setAlignment(Qt::AlignCenter);
  line->addWidget(status);
  column->addLayout(line);
  column->addWidget(ogpTileProgressBar(texts));
  return row;
}

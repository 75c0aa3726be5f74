/*
 * Builds a row's widgets once and refills them from each new item. The constructor lays out the
 * labels and the bar empty, then calls setItem, so the first fill takes the same path as every
 * later one. setItem has ogpImportRowTexts decide the status and wording, splits the hint with
 * ogpHintCounter and hands the pieces to setLabel, which skips what has not changed. The bar's
 * style sheet is likewise set only when its colour differs from the one kept in _barFill.
 */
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

// Serves both as the label's maximum width and as the width the name is elided to; the two must
// agree, or the label would cut off the ellipsis.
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
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn about a status added later.
  return Qt::white;
}

// Restyling re-polishes the label, which costs more than its text: only a new colour is set.
void setLabel(QLabel& label, const QString& text, const QColor& colour) {
  if (label.text() != text) label.setText(text);
  // A label without the property yields an invalid QColor, which equals no valid colour, so its
  // colour is then set.
  if (label.property("colour").value<QColor>() != colour) ogpSetImportLabelColour(label, colour);
}

}  // namespace

OgpImportProgressItemTile::OgpImportProgressItemTile(const OgpImportImageItem& item, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto* line = new QHBoxLayout;
  _name = ogpImportLabel(QString(), 13, 500, ogpImportSecondary());
  _name->setMaximumWidth(kOgpTileNameWidth);
  line->addWidget(_name);

  // The hint with its counter in a box of stable width.
  _hint = new QWidget;
  auto* hint = new QHBoxLayout(_hint);
  hint->setContentsMargins(0, 0, 0, 0);
  hint->setSpacing(0);
  _hintBefore = ogpImportLabel(QString(), 12, 400, ogpImportSecondary());
  _hintCounter = ogpImportLabel(QString(), 12, 400, ogpImportSecondary());
  _hintCounter->setObjectName(QStringLiteral("hintCounter"));
  _hintCounter->setAlignment(Qt::AlignCenter);
  _hintAfter = ogpImportLabel(QString(), 12, 400, ogpImportSecondary());
  hint->addWidget(_hintBefore);
  hint->addWidget(_hintCounter);
  hint->addWidget(_hintAfter);
  hint->addStretch();
  line->addWidget(_hint, 1);

  _status = ogpImportLabel(QString(), 12, 400, ogpImportSecondary());
  _status->setObjectName(QStringLiteral("rowStatus"));
  _status->setFixedWidth(52);
  _status->setAlignment(Qt::AlignCenter);
  line->addWidget(_status);
  column->addLayout(line);

  _bar = new QProgressBar;
  _bar->setTextVisible(false);
  _bar->setFixedHeight(4);
  _bar->setRange(0, 1000);
  column->addWidget(_bar);
  // Must stay last, since setItem dereferences every widget made above.
  setItem(item);
}

void OgpImportProgressItemTile::setItem(const OgpImportImageItem& item) {
  const OgpImportRowTexts texts = ogpImportRowTexts(item);
  const bool waiting = texts.status == OgpImportRowStatus::waiting;
  const QString name = _name->fontMetrics().elidedText(QFileInfo(item.path).fileName(), Qt::ElideRight, kOgpTileNameWidth);
  setLabel(*_name, name, waiting ? ogpImportSecondary() : QColor(Qt::white));

  // Tested on the bare hint, because the string with its "· " prefix is never empty.
  _hint->setVisible(!texts.hint.isEmpty());
  const QString hint = QStringLiteral("· ") + texts.hint;
  const std::optional<OgpHintCounter> counter = ogpHintCounter(hint);
  setLabel(*_hintBefore, counter ? counter->before : hint, ogpImportSecondary());
  _hintCounter->setVisible(counter.has_value());
  _hintAfter->setVisible(counter.has_value());
  if (counter) {
    setLabel(*_hintCounter, counter->counter, ogpImportSecondary());
    _hintCounter->setFixedWidth(counter->boxWidth);
    setLabel(*_hintAfter, counter->after, ogpImportSecondary());
  }

  setLabel(*_status, texts.statusText, ogpStatusColour(texts.status));
  // The bar counts tenths of a percent: 45.67 becomes lround(456.7) = 457 of 1000. The percent is
  // already limited to 0..100, so the value stays in range.
  _bar->setValue(static_cast<int>(std::lround(texts.percent * 10)));
  const QColor fill = texts.status == OgpImportRowStatus::failed ? ogpImportRed() : ogpImportGreen();
  // _barFill is empty on the first call and so differs from any colour, which gets the style set
  // once. Whatever must run on every update belongs above this return.
  if (_barFill == fill) return;
  _barFill = fill;
  _bar->setStyleSheet(
      QStringLiteral("QProgressBar { background: rgba(255,255,255,20); border: none; border-radius: 2px; }"
                     "QProgressBar::chunk { background: %1; border-radius: 2px; }")
          .arg(fill.name()));
}

/*
 * Draws a one-line field for the current specification and opens the picker dialog on a click.
 * Painting, text and dialog all go through selectedSpec(), so they agree on the fallback when the
 * stored id can't be used. A choice in the dialog is only passed on as `changed`: the field shows
 * it once its owner calls setSelectedId().
 */
#include "portrait_matting/page/id_photo_spec_picker_field.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "portrait_matting/page/pm_id_photo_spec_dialog.h"

IdPhotoSpecPickerField::IdPhotoSpecPickerField(QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  setCursor(Qt::PointingHandCursor);
}

void IdPhotoSpecPickerField::setConfig(IdPhotoSpecsConfig config) {
  _config = std::move(config);
  update();
}

void IdPhotoSpecPickerField::setSelectedId(QString id) {
  _selectedId = std::move(id);
  update();
}

std::optional<IdPhotoSpec> IdPhotoSpecPickerField::selectedSpec() const {
  const std::optional<IdPhotoSpec> chosen = _config.specById(_selectedId);
  // A known but unselectable id falls through to the first selectable specification, just as an
  // unknown one does.
  if (chosen && chosen->selectable()) return chosen;
  const QList<IdPhotoSpec> selectable = _config.selectableSpecs();
  if (selectable.isEmpty()) return std::nullopt;
  return selectable.front();
}

QString IdPhotoSpecPickerField::text() const {
  const std::optional<IdPhotoSpec> spec = selectedSpec();
  return spec ? spec->comboLabel() : QStringLiteral("选择规格");
}

void IdPhotoSpecPickerField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, _hovered ? 36 : 20));
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  // Leaves room for the chevron: in a field 200 wide the text ends at x = 174, while the chevron
  // spans 182 to 190.
  const QRect textArea = rect().adjusted(10, 0, -26, 0);
  painter.setPen(QColor(255, 255, 255, 230));
  painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft,
                   painter.fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width()));
  // The drop-down chevron.
  const QPointF tip(width() - 14, height() / 2.0 + 3);
  QPainterPath chevron;
  chevron.moveTo(tip + QPointF(-4, -5));
  chevron.lineTo(tip);
  chevron.lineTo(tip + QPointF(4, -5));
  painter.setPen(QPen(QColor(255, 255, 255, 180), 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(chevron);
}

void IdPhotoSpecPickerField::mouseReleaseEvent(QMouseEvent* event) {
  // Testing the release point lets the user cancel a press by dragging off the field.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) openPicker();
}

void IdPhotoSpecPickerField::enterEvent(QEnterEvent*) {
  _hovered = true;
  update();
}

void IdPhotoSpecPickerField::leaveEvent(QEvent*) {
  _hovered = false;
  update();
}

void IdPhotoSpecPickerField::openPicker() {
  const std::optional<IdPhotoSpec> spec = selectedSpec();
  // Nothing selectable means there is nothing to pick, so no dialog opens.
  if (!spec) return;
  const QList<IdPhotoCategory> categories = _config.selectableCategories();
  const bool listed = std::ranges::any_of(categories, [&spec](const IdPhotoCategory& c) { return c.id == spec->category; });
  // The dialog must start on a category it lists; if the specification's own is missing, the first
  // one is used.
  const QString category = listed ? spec->category : (categories.isEmpty() ? QString() : categories.front().id);
  // A stored id is passed on even when the field shows the fallback instead of it.
  const QString highlighted = _selectedId.isEmpty() ? spec->id : _selectedId;
  _dialog = new PmIdPhotoSpecDialog(_config, category, highlighted, this);
  _dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(_dialog, &PmIdPhotoSpecDialog::picked, this, &IdPhotoSpecPickerField::changed);
  // The dialog deletes itself on close, so the pointer has to be cleared for openDialog() to
  // report none.
  connect(_dialog, &QObject::destroyed, this, [this] { _dialog = nullptr; });
  _dialog->open();
}

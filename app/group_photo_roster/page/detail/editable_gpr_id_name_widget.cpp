/*
 * Keeps a label and a line edit in one stack and swaps them, so the name is edited where it is
 * shown. The line edit holds the full text in both states, while the label gets a cut copy with
 * the whole as its tooltip. Clicks on the label and focus loss of the field arrive through the
 * event filter; focus loss and Enter both end in _submitEdit, where _editing lets only the first
 * through.
 */
#include "group_photo_roster/page/detail/editable_gpr_id_name_widget.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

EditableGprIdNameWidget::EditableGprIdNameWidget(std::int64_t photoId, QString name, Submit onSubmitted,
                                                 int fontPixelSize, int height, QWidget* parent)
    : QWidget(parent), _photoId(photoId), _name(std::move(name)), _onSubmitted(std::move(onSubmitted)) {
  setFixedHeight(height);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _states = new QStackedWidget(this);
  layout->addWidget(_states);
  QFont font = this->font();
  font.setPixelSize(fontPixelSize);
  _display = new QLabel(_states);
  _display->setFont(font);
  _display->setAlignment(Qt::AlignCenter);
  _display->setCursor(Qt::IBeamCursor);
  _display->installEventFilter(this);
  _field = new QLineEdit(_name, _states);
  _field->setFont(font);
  _field->setAlignment(Qt::AlignCenter);
  _field->setFrame(false);
  _field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: 1px solid rgba(255,255,255,60);"
                                       " border-radius: 4px; }"));
  _field->installEventFilter(this);
  connect(_field, &QLineEdit::returnPressed, this, &EditableGprIdNameWidget::_submitEdit);
  _states->addWidget(_display);
  _states->addWidget(_field);
  _showText(_name);
}

QString EditableGprIdNameWidget::text() const { return _field->text(); }

void EditableGprIdNameWidget::setName(std::int64_t photoId, const QString& name) {
  const bool changed = photoId != _photoId || name != _name;
  _photoId = photoId;
  _name = name;
  // Compared with the last name given, not the shown text: after "Ann" is edited to "Bea", a
  // rebuild still carrying "Ann" leaves "Bea" standing.
  if (!_editing && changed && _field->text() != name) _showText(name);
}

void EditableGprIdNameWidget::_showText(const QString& text) {
  _field->setText(text);
  _display->setText(_display->fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, width() - 2)));
  _display->setToolTip(text);
}

void EditableGprIdNameWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The cut depends on the width, so it is redone from the field's full text.
  if (!_editing) _showText(_field->text());
}

bool EditableGprIdNameWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _display && event->type() == QEvent::MouseButtonPress) {
    _startEditing();
    return true;
  }
  if (watched == _field && event->type() == QEvent::FocusOut) _submitEdit();
  return QWidget::eventFilter(watched, event);
}

void EditableGprIdNameWidget::_startEditing() {
  _editing = true;
  _states->setCurrentWidget(_field);
  _field->setFocus(Qt::MouseFocusReason);
  // After the frame in which the field appears.
  QTimer::singleShot(0, _field, [field = QPointer<QLineEdit>(_field)] {
    if (field) field->selectAll();
  });
}

void EditableGprIdNameWidget::_submitEdit() {
  if (!_editing) return;  // Enter, then the focus leaving: one submission
  const QString trimmed = _field->text().trimmed();
  const std::optional<QString> name = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
  // Cleared before the swap: hiding the focused field sends it a FocusOut, which comes back here
  // through eventFilter and must find the edit over.
  _editing = false;
  _states->setCurrentWidget(_display);
  _showText(name.value_or(_name));
  // Called last, so a setName from the callback is no longer held back by _editing.
  if (_onSubmitted) _onSubmitted(_photoId, name);
}

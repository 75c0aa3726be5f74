/*
 * Shows a person's name as a label, swaps in a line edit on a click and passes the typed name to a
 * rename handler. The field holds the full text in both states and the label an elided copy, so
 * text() reads the field. startEditing puts an event filter on the whole application and
 * _submitEdit takes it off; Return, lost focus and a press elsewhere all lead to _submitEdit,
 * where _isEditing lets only the first through. The rename runs unawaited, and its outcome returns
 * through the event bus, matched by cluster id.
 */
#include "face_cluster/page/component/editable_cluster_name_widget.h"
#include "face_cluster/service/fc_event_names.h"

#include <QApplication>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QTimer>

namespace {


QFont lineFont(QFont font, int pixelSize) {
  font.setPixelSize(pixelSize);
  font.setWeight(QFont::Medium);
  return font;
}

void logFailure(std::exception_ptr error) {
  try {
    // Rethrowing is the way to reach the message inside an exception_ptr.
    std::rethrow_exception(error);
  } catch (const std::exception& exception) {
    qWarning().noquote() << "Renaming a person failed:" << exception.what();
  }
}

// The line has already left editing; nobody awaits the rename, so its failure goes to the handler.
QCoro::Task<> runRename(EditableClusterNameWidget::RenameHandler rename, EditableClusterNameWidget::FailureHandler onFailure,
                        std::int64_t clusterId, std::optional<QString> name) {
  // Handler, failure handler and name are by-value parameters, so they live in the coroutine frame
  // and outlast the widget. The try covers the call of the handler as well as the wait.
  try {
    auto renaming = rename(clusterId, std::move(name));
    co_await renaming;
  } catch (...) {
    onFailure(std::current_exception());
  }
}

}  // namespace

// A name that is present but empty is shown as it is; only an absent one gives the id text, such
// as "人物 #7" for id 7.
QString fcClusterDisplayName(std::int64_t clusterId, const std::optional<QString>& name) {
  return name ? *name : QStringLiteral("人物 #%1").arg(clusterId);
}

EditableClusterNameWidget::EditableClusterNameWidget(std::int64_t clusterId, std::optional<QString> name,
                                                     RenameHandler onRename, int fontSize, EventBus& events,
                                                     FailureHandler onFailure, QWidget* parent)
    : QWidget(parent),
      _clusterId(clusterId),
      _name(std::move(name)),
      _onRename(std::move(onRename)),
      _onFailure(onFailure ? std::move(onFailure) : FailureHandler(logFailure)) {
  setFixedHeight(kHeight);
  auto* layout = new QStackedLayout(this);
  _label = new QLabel(this);
  _label->setAlignment(Qt::AlignCenter);
  _label->setFont(lineFont(_label->font(), fontSize));
  _label->setCursor(Qt::IBeamCursor);
  _label->setContentsMargins(2, 1, 2, 1);
  _label->setStyleSheet(QStringLiteral("color: white; border: 1px solid transparent;"));
  _label->installEventFilter(this);
  _field = new QLineEdit(this);
  _field->setAlignment(Qt::AlignCenter);
  _field->setFont(lineFont(_field->font(), fontSize));
  _field->setFrame(false);
  _field->setStyleSheet(QStringLiteral("color: white; background: transparent; border: 1px solid rgba(255,255,255,0.3);"));
  _field->installEventFilter(this);
  layout->addWidget(_label);
  layout->addWidget(_field);
  // The width is not final yet; resizeEvent cuts the label again once the layout has set it.
  _showText(fcClusterDisplayName(_clusterId, _name));
  connect(_field, &QLineEdit::returnPressed, this, &EditableClusterNameWidget::_submitEdit);
  _renamed = events.on(QString::fromLatin1(fc_events::kClusterRenamed), [this](const QVariant& value) { _onClusterRenamed(value); });
}

// The widget can be deleted in the middle of an edit, with the filter still on the application.
// Removing a filter that is not installed does nothing.
EditableClusterNameWidget::~EditableClusterNameWidget() { qApp->removeEventFilter(this); }

QString EditableClusterNameWidget::text() const { return _field->text(); }

// The label's room is the width less 6: margins of 2 and a border of 1 on both sides. A width of
// 60 leaves 54, and a width under 6 is held at 0. The tooltip keeps the uncut text.
void EditableClusterNameWidget::_showText(const QString& text) {
  _field->setText(text);
  // Cut with an ellipsis in the width the line has.
  _label->setText(_label->fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, width() - 6)));
  _label->setToolTip(text);
}

void EditableClusterNameWidget::setCluster(std::int64_t clusterId, std::optional<QString> name) {
  if (_isEditing) return;
  _clusterId = clusterId;
  _name = std::move(name);
  const QString shown = fcClusterDisplayName(_clusterId, _name);
  // Compared with the text on show and not with the former name, so a typed text that was not
  // taken over is replaced by the parent's value.
  if (shown != text()) _showText(shown);
}

void EditableClusterNameWidget::startEditing() {
  if (_isEditing) return;
  _isEditing = true;
  static_cast<QStackedLayout*>(layout())->setCurrentWidget(_field);
  _field->setFocus(Qt::MouseFocusReason);
  // After the next frame, so the click that started the edit does not place the cursor over the selection.
  QTimer::singleShot(0, _field, [field = _field] {
    // The timer uses the field as its context object, so the call is dropped if the field is
    // deleted first.
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
  });
  qApp->installEventFilter(this);  // a press anywhere else ends the edit
}

void EditableClusterNameWidget::_submitEdit() {
  if (!_isEditing) return;
  _isEditing = false;  // first: the other ways this edit ends find nothing left to submit
  qApp->removeEventFilter(this);
  // Hiding the field takes its focus, which calls _submitEdit again through the filter; the
  // cleared flag stops that call.
  static_cast<QStackedLayout*>(layout())->setCurrentWidget(_label);
  const QString typed = text();
  // Refreshes the label, which still has the text from before the edit.
  _showText(typed);
  const QString trimmed = typed.trimmed();
  // "  Anna " is submitted as "Anna", and a line of blanks as no name.
  const std::optional<QString> name = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
  if (_onRename) runRename(_onRename, _onFailure, _clusterId, name);
}

// Ignores payloads that are not a map, lack an id or concern another person. A missing newName
// means the name was removed, so the id text appears. Only the shown text changes here; _name is
// left alone.
void EditableClusterNameWidget::_onClusterRenamed(const QVariant& value) {
  if (value.typeId() != QMetaType::QVariantMap) return;
  const QVariantMap map = value.toMap();
  const QVariant id = map.value(QStringLiteral("clusterId"));
  if (!id.isValid() || id.toLongLong() != _clusterId) return;
  const QVariant newName = map.value(QStringLiteral("newName"));
  const std::optional<QString> name = newName.isValid() ? std::optional<QString>(newName.toString()) : std::nullopt;
  const QString shown = fcClusterDisplayName(_clusterId, name);
  if (shown != text() && !_isEditing) _showText(shown);
}

void EditableClusterNameWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Cuts the label afresh from the field's full text, so a wider line regains letters that were
  // cut before.
  _showText(text());
}

// Serves the label and the field permanently and, during an edit, every object in the application.
// Only the left button is held back on the label, so a right click is not swallowed here.
bool EditableClusterNameWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _label && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    startEditing();
    return true;
  }
  if (watched == _label && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    return true;  // a tap on the name edits it; it does not also click the tile
  }
  if (watched == _field && event->type() == QEvent::FocusOut) {
    // Any loss of focus submits, including a switch to another window.
    _submitEdit();
  } else if (_isEditing && event->type() == QEvent::MouseButtonPress && watched != _field && watched->isWidgetType() &&
             !_field->isAncestorOf(static_cast<QWidget*>(watched))) {
    // The press is not consumed, so it also does its normal work where it landed. Objects that are
    // not widgets are skipped, which the cast to QWidget relies on.
    _submitEdit();
  }
  return QWidget::eventFilter(watched, event);
}

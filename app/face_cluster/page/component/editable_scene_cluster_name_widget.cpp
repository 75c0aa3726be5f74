/*
 * Shows the name of a scene group as a label that a click replaces with a line edit, then passes
 * the typed name to a rename handler. Both stacked widgets hold the same text, and text() reads
 * the field. During an edit the object also filters events of the whole application; Return, lost
 * focus and an outside press meet in _submitEdit, where _isEditing admits only the first. Stored
 * names arrive through setName and rename announcements through the event bus, and neither touches
 * the text while the user types.
 */
#include "face_cluster/page/component/editable_scene_cluster_name_widget.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStackedLayout>

#include "face_cluster/service/fc_event_names.h"
#include "face_cluster/page/component/fc_scene_editor_rules.h"

namespace {

constexpr int kHeight = 20;

QFont nameFont(QFont font) {
  font.setPointSize(12);
  font.setWeight(QFont::Medium);
  return font;
}

// Runs the rename to its end; nobody awaits it, and a failure has been announced by the editor already.
QCoro::Task<> runRename(EditableSceneClusterNameWidget::RenameHandler handler, std::int64_t id, std::optional<QString> name) {
  // The handler is a by-value parameter, so it and its captures live until the rename ends, even
  // if the widget is gone by then.
  auto renaming = handler(id, std::move(name));
  co_await renaming;
}

}  // namespace

EditableSceneClusterNameWidget::EditableSceneClusterNameWidget(std::int64_t sceneClusterId, QString name,
                                                               RenameHandler onRename, EventBus& eventBus, QWidget* parent)
    : QWidget(parent), _sceneClusterId(sceneClusterId), _name(std::move(name)), _onRename(std::move(onRename)) {
  setFixedHeight(kHeight);
  auto* layout = new QStackedLayout(this);
  _label = new QLabel(this);
  _label->setAlignment(Qt::AlignCenter);
  _label->setFont(nameFont(_label->font()));
  _label->setCursor(Qt::PointingHandCursor);
  _label->installEventFilter(this);
  _field = new QLineEdit(this);
  _field->setAlignment(Qt::AlignCenter);
  _field->setFont(nameFont(_field->font()));
  _field->setStyleSheet(QStringLiteral("background: transparent; border: 1px solid rgba(255,255,255,0.3);"));
  // This filter reports lost focus. During an edit the application filter sees the same event too,
  // and the cleared flag makes the second report harmless.
  _field->installEventFilter(this);
  layout->addWidget(_label);
  layout->addWidget(_field);
  _setText(fcSceneDisplayName(_sceneClusterId, _name));
  connect(_field, &QLineEdit::returnPressed, this, &EditableSceneClusterNameWidget::_submitEdit);
  _renamed = eventBus.on(QString::fromLatin1(fc_events::kSceneClusterRenamed), [this](const QVariant& value) { _onSceneRenamed(value); });
}

QString EditableSceneClusterNameWidget::text() const { return _field->text(); }

void EditableSceneClusterNameWidget::_setText(const QString& text) {
  _field->setText(text);
  _label->setText(text);
}

// An unchanged stored name returns early and leaves the shown text alone, so after a rename that
// was not taken over it is the announcement that restores the old name.
void EditableSceneClusterNameWidget::setName(const QString& name) {
  if (_isEditing || name == _name) return;
  _name = name;
  const QString shown = fcSceneDisplayName(_sceneClusterId, name);
  if (shown != text()) _setText(shown);
}

void EditableSceneClusterNameWidget::startEditing() {
  if (_isEditing) return;
  _isEditing = true;
  static_cast<QStackedLayout*>(layout())->setCurrentWidget(_field);
  _field->setFocus(Qt::MouseFocusReason);
  // Selects the whole name, so that typing replaces it.
  _field->selectAll();
  qApp->installEventFilter(this);  // a click anywhere else ends the edit
}

void EditableSceneClusterNameWidget::_submitEdit() {
  if (!_isEditing) return;
  _isEditing = false;  // first, so that the other triggers of the same edit find nothing to submit
  qApp->removeEventFilter(this);
  const QString trimmed = text().trimmed();
  // Hiding the field makes it lose focus, which re-enters this method and returns at the flag.
  static_cast<QStackedLayout*>(layout())->setCurrentWidget(_label);
  // Copies the typed text to the label untrimmed; only the handler gets the trimmed form.
  _setText(text());
  // " Beach " is passed on as "Beach", and blanks alone as no name.
  const std::optional<QString> name = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
  if (_onRename) runRename(_onRename, _sceneClusterId, name);
}

void EditableSceneClusterNameWidget::_onSceneRenamed(const QVariant& value) {
  if (value.typeId() != QMetaType::QVariantMap) return;
  const QVariantMap map = value.toMap();
  // The contains test matters because a missing key would convert to 0 and match a group with id
  // 0.
  if (!map.contains(QStringLiteral("sceneClusterId")) || map.value(QStringLiteral("sceneClusterId")).toLongLong() != _sceneClusterId) {
    return;
  }
  const QVariant newName = map.value(QStringLiteral("newName"));
  // Anything but a non-empty string, such as a missing value, shows the display name for an empty
  // name.
  const QString name = newName.typeId() == QMetaType::QString && !newName.toString().isEmpty()
                           ? newName.toString()
                           : fcSceneDisplayName(_sceneClusterId, QString());
  if (text() != name && !_isEditing) _setText(name);
}

bool EditableSceneClusterNameWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _label && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // The release is consumed, so a click that starts an edit does not reach the widgets around
    // the label.
    startEditing();
    return true;
  }
  if (watched == _field && event->type() == QEvent::FocusOut) {
    _submitEdit();
  } else if (_isEditing && event->type() == QEvent::MouseButtonPress && watched != _field && watched->isWidgetType() &&
             !_field->isAncestorOf(static_cast<QWidget*>(watched))) {
    // The widget test must precede the cast, since an application filter also sees objects that
    // are not widgets. The press goes on to its target after ending the edit.
    _submitEdit();
  }
  return QWidget::eventFilter(watched, event);
}

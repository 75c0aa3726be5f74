// The name of a scene group under its cover: a label that a click turns into a one-line field. Enter, a
// click elsewhere or the focus leaving submits the trimmed text once (absent when empty) to the editor;
// there is no separate cancel. It listens to the rename announcements, so that a refused or failed rename
// shows the stored name again, unless the user is typing.
#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "app_export.h"
#include "utils/event_bus.h"

class QLabel;
class QLineEdit;

class APP_EXPORT EditableSceneClusterNameWidget : public QWidget {
  Q_OBJECT

 public:
  using RenameHandler = std::function<QCoro::Task<>(std::int64_t sceneClusterId, std::optional<QString> name)>;

  EditableSceneClusterNameWidget(std::int64_t sceneClusterId, QString name, RenameHandler onRename, EventBus& eventBus,
                                 QWidget* parent = nullptr);

  // New fields from the list: ignored while editing; otherwise the shown text follows a changed name.
  void setName(const QString& name);
  void startEditing();

  std::int64_t sceneClusterId() const { return _sceneClusterId; }
  bool isEditing() const { return _isEditing; }
  QString text() const;
  QLabel* label() const { return _label; }
  QLineEdit* field() const { return _field; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _submitEdit();
  void _onSceneRenamed(const QVariant& value);
  void _setText(const QString& text);

  std::int64_t _sceneClusterId;
  QString _name;
  RenameHandler _onRename;
  bool _isEditing = false;
  QLabel* _label = nullptr;
  QLineEdit* _field = nullptr;
  EventSubscription _renamed;
};

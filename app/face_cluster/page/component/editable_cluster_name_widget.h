// The name line of a person under its cover: a one-line label that a click turns into a field. Enter, a
// click elsewhere or the focus leaving submits the trimmed text (none when empty) once, changed or not;
// there is no cancel. It follows rename announcements for its person unless the user is typing.
#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

#include "app_export.h"
#include "utils/event_bus.h"

class QLabel;
class QLineEdit;

// A person's name, or "人物 #" and its id when it has none.
APP_EXPORT QString fcClusterDisplayName(std::int64_t clusterId, const std::optional<QString>& name);

class APP_EXPORT EditableClusterNameWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 20;
  using RenameHandler = std::function<QCoro::Task<>(std::int64_t clusterId, std::optional<QString> name)>;
  // Where a failed rename goes; empty: logged.
  using FailureHandler = std::function<void(std::exception_ptr)>;

  EditableClusterNameWidget(std::int64_t clusterId, std::optional<QString> name, RenameHandler onRename,
                            int fontSize, EventBus& events, FailureHandler onFailure = {}, QWidget* parent = nullptr);
  ~EditableClusterNameWidget() override;

  // The parent's new values: ignored while editing; otherwise the text follows a changed display name.
  void setCluster(std::int64_t clusterId, std::optional<QString> name);
  void startEditing();

  std::int64_t clusterId() const { return _clusterId; }
  bool isEditing() const { return _isEditing; }
  QString text() const;
  QLabel* label() const { return _label; }
  QLineEdit* field() const { return _field; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _submitEdit();
  void _onClusterRenamed(const QVariant& value);
  void _showText(const QString& text);

  std::int64_t _clusterId;
  std::optional<QString> _name;
  RenameHandler _onRename;
  FailureHandler _onFailure;
  bool _isEditing = false;
  QLabel* _label = nullptr;
  QLineEdit* _field = nullptr;
  EventSubscription _renamed;
};

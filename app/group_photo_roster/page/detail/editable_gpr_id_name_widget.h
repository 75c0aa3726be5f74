// A roster name that edits in place: shown centred on one line (cut with an ellipsis); a click turns it into
// a borderless field with the whole text selected. Enter or leaving the field submits once, trimmed (an
// emptied name submits none and the shown name comes back); there is no separate cancel.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "app_export.h"

class QLabel;
class QLineEdit;
class QStackedWidget;

class APP_EXPORT EditableGprIdNameWidget : public QWidget {
 public:
  // The owner runs the rename: the editor may be rebuilt away while it runs.
  using Submit = std::function<void(std::int64_t photoId, std::optional<QString> name)>;

  EditableGprIdNameWidget(std::int64_t photoId, QString name, Submit onSubmitted, int fontPixelSize, int height,
                          QWidget* parent = nullptr);

  // A rebuild: while not editing, a new id or name replaces the text.
  void setName(std::int64_t photoId, const QString& name);
  bool editing() const { return _editing; }
  QString text() const;
  QLabel* display() const { return _display; }
  QLineEdit* field() const { return _field; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _startEditing();
  void _submitEdit();
  void _showText(const QString& text);

  std::int64_t _photoId;
  QString _name;
  Submit _onSubmitted;
  bool _editing = false;
  QStackedWidget* _states = nullptr;
  QLabel* _display = nullptr;
  QLineEdit* _field = nullptr;
};

// The one look of the single-line text boxes of the settings dialogs: a transparent box with inner spacing
// 10 / 5 / 6 / 6, a placeholder in white at 30 %, optional prefix and suffix texts always shown beside the
// text, an optional input rule and length limit, and the input hints of the kind of text it takes.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <optional>

#include "app_export.h"

class QLabel;
class QValidator;

struct SettingsTextBoxOptions {
  QString text = {};
  QString placeholder = {};
  bool autofocus = false;
  QValidator* validator = nullptr;  // taken over by the box; none: any text
  Qt::InputMethodHints inputHints = Qt::ImhNone;  // the plain-text keyboard
  std::optional<int> maxLength = {};  // none: free
  QString prefix = {};                // empty: none
  QString suffix = {};                // empty: none
};

class APP_EXPORT SettingsTextBox : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kPlaceholderColour = 0x4DFFFFFF;  // white at 30 %

  explicit SettingsTextBox(SettingsTextBoxOptions options, QWidget* parent = nullptr);

  // The box's text editing: its text and its changed, editing-finished and return-pressed signals.
  QLineEdit* field() const { return _field; }
  QLabel* prefixLabel() const { return _prefix; }  // null without a prefix
  QLabel* suffixLabel() const { return _suffix; }  // null without a suffix

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool _autofocus;
  QLineEdit* _field = nullptr;
  QLabel* _prefix = nullptr;
  QLabel* _suffix = nullptr;
};

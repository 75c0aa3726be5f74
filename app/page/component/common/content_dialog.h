// The app's content dialog: a dark rounded box with a title, a body and a row of action buttons, bounded
// in width and optionally in height. Shown through showMyDialog; buttons close it through DialogRoute.
#pragma once

#include <QFrame>
#include <QString>

#include <memory>
#include <optional>

#include "app_export.h"

class QLabel;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

class APP_EXPORT ContentDialog : public QFrame {
  Q_OBJECT

 public:
  explicit ContentDialog(QWidget* parent = nullptr);

  void setTitle(const QString& title, int fontPixelSize = 24);
  // The body: a ready-made view, or a text (letter spacing 0.9, line height 1.5). Replaces an earlier body.
  void setBody(std::unique_ptr<QWidget> body);
  void setBodyText(const QString& text);
  void addAction(std::unique_ptr<QWidget> action);
  // A button of the action row in the named app style ("plainButton", "filledButton"), 38 high.
  QPushButton* addStyledAction(const QString& text, const char* styleName);
  // The most the box takes: `maxWidth` wide and, when given, `maxHeight` high.
  void setBounds(int maxWidth, std::optional<int> maxHeight);

  QString title() const;
  // As wide as its bounds allow, as high as that width needs.
  QSize sizeHint() const override;
  QWidget* body() const { return _body; }
  QWidget* actionRow() const { return _actionRow; }

 private:
  QLabel* _title = nullptr;
  QVBoxLayout* _layout = nullptr;
  QWidget* _body = nullptr;
  QWidget* _actionRow = nullptr;
  QHBoxLayout* _actionLayout = nullptr;
};

// The fixed height of dialog action buttons: the button inside a box 40 logical pixels high, filling it unless
// it has a fixed height of its own.
APP_EXPORT std::unique_ptr<QWidget> dialogActionSized(std::unique_ptr<QWidget> button);

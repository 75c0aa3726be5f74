// The shared looks of the AI image forms: the settings dialog's input boxes and the AI repaint panel's
// prompt box and buttons.
#pragma once

#include <QColor>
#include <QFont>
#include <QPlainTextEdit>
#include <QString>

#include <functional>
#include <memory>

#include "app_export.h"

class QLineEdit;
class QPushButton;

// A multi-line prompt box that keeps printable keys for itself, so a page's shortcut (Space, letters)
// never swallows them while the user types.
class APP_EXPORT AiImagePromptBox final : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit AiImagePromptBox(QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
};

class APP_EXPORT AiImageFormStyle {
 public:
  static constexpr int kControlHeight = 40;

  // A single-line box 40 high; `masked` hides the typed text.
  static std::unique_ptr<QLineEdit> inputBox(const QString& placeholder, bool masked = false,
                                             std::function<void(const QString&)> onChanged = {});
  // The theme's placeholder white: at 18 % it stood at 1.8:1 on the field, too faint to read.
  static QColor placeholderColor();
  // 6 to 8 lines, "描述选区内要生成的内容…"; editable only when enabled.
  static std::unique_ptr<AiImagePromptBox> promptBox(bool enabled, std::function<void(const QString&)> onChanged = {});
  static QFont promptFont();  // size 13 (line height 1.45 through the box's block format)
  // A full-width plain button 40 high labelled "取消重绘".
  static std::unique_ptr<QPushButton> button(std::function<void()> onPressed);
  // A full-width filled button 40 high; disabled without a handler.
  static std::unique_ptr<QPushButton> filledButton(const QString& content, std::function<void()> onPressed);
};

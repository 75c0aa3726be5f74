// A prompt from the repaint history: its text over several lines and a star, filled and gold for a
// favourite. Enabled, tapping the text takes the prompt and tapping the star toggles the favourite; the
// chip brightens under the pointer. Disabled, neither reacts.
#pragma once

#include <QWidget>

#include <functional>

#include "app_export.h"

class QLabel;

struct OgpPromptHistoryChipInputs {
  QString prompt;
  bool favorite = false;
  bool enabled = true;
  std::function<void()> onTap;
  std::function<void()> onStar;
};

class APP_EXPORT OgpPromptHistoryChip : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kStarSide = 24;

  explicit OgpPromptHistoryChip(OgpPromptHistoryChipInputs inputs, QWidget* parent = nullptr);

  const OgpPromptHistoryChipInputs& inputs() const { return _in; }
  QLabel* text() const { return _text; }
  QRect starRect() const;
  bool hovered() const { return _hovered; }
  bool starHovered() const { return _starHovered; }
  QColor starColour() const;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  OgpPromptHistoryChipInputs _in;
  QLabel* _text = nullptr;
  bool _hovered = false;
  bool _starHovered = false;
};

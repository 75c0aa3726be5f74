// The photo list's hold-to-compare button: while the pointer holds it down the preview shows the original
// ("pr_show_original" true on the press, false on the release, a cancel or the pointer leaving). Disabled,
// it still looks pressed but publishes nothing.
#pragma once

#include <QWidget>

#include "app_export.h"

class EventBus;

class APP_EXPORT PrShowOriginalButton : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSide = 26;

  explicit PrShowOriginalButton(EventBus& bus, QWidget* parent = nullptr);

  void setDisabledFlag(bool disabled);
  bool pressed() const { return _pressed; }
  bool hovered() const { return _hovered; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void _setPressed(bool pressed);

  EventBus& _bus;
  bool _disabled = false;
  bool _pressed = false;
  bool _hovered = false;
};

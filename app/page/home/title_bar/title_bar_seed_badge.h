// The seed user's pill in the title bar ("种子" with the seed icon). The pointer entering it opens, below
// it, a panel that thanks the user, with the day count when known; the panel closes when the pointer
// leaves it or on Escape, and a second entry while it is open opens no other.
#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "app_export.h"

class APP_EXPORT TitleBarSeedBadge : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 20;
  static constexpr int kFlyoutGap = 6;
  static constexpr int kFlyoutMaxWidth = 260;

  explicit TitleBarSeedBadge(std::optional<qint64> seedDay, QWidget* parent = nullptr);
  ~TitleBarSeedBadge() override;

  bool hovered() const { return _hovered; }
  // The thanks panel while it is open, else null.
  QWidget* flyout() const { return _flyout; }
  // How many panels this badge has opened.
  int flyoutsOpened() const { return _opened; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void showFlyout();

  std::optional<qint64> _seedDay;
  QPointer<QWidget> _flyout;
  bool _hovered = false;
  int _opened = 0;
};

// The thanks text as rich text: the day count, when there is one, in green and semi-bold.
APP_EXPORT QString seedThanksHtml(std::optional<qint64> seedDay);

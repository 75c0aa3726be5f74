// A drop-down button whose face the caller builds: the face gets the open function and calls it (for
// example on click). The menu opens below the button's centre, 6 px away (above when there is no room
// below); it never opens twice.
#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "page/component/common/app_flyout_controller.h"

class APP_EXPORT MyDropDownButton : public QWidget {
  Q_OBJECT

 public:
  using OpenFunction = std::function<void()>;
  using ButtonBuilder = std::function<std::unique_ptr<QWidget>(OpenFunction open)>;

  static constexpr int kMenuOffset = 6;

  MyDropDownButton(const ButtonBuilder& buttonBuilder, std::vector<MenuEntry> items, QWidget* parent = nullptr);

  // Opens the menu unless it is open; completes when it closes.
  QCoro::Task<> open(FlyoutOptions options = {});
  void setItems(std::vector<MenuEntry> items) { _items = std::move(items); }
  AppFlyoutController& flyout() { return _flyout; }
  QWidget* face() const { return _face; }

 private:
  std::vector<MenuEntry> _items;
  AppFlyoutController _flyout;
  QWidget* _face = nullptr;
};

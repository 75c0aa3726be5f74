// Opens the app's flyouts (menus) one at a time for one owner and can always close an open one: owners
// (drop-down buttons, project cards, context menus) dismiss theirs when they go away, so no menu outlives
// what opened it.
#pragma once

#include <QColor>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "page/component/common/menu_entry.h"

struct FlyoutOptions {
  std::optional<QColor> barrierColor;  // a tint over the window while the flyout is open; none: no tint
  bool dismissWithEsc = true;          // a click outside always closes it
};

class APP_EXPORT AppFlyoutController : public QObject {
  Q_OBJECT

 public:
  explicit AppFlyoutController(QObject* parent = nullptr);
  // Closes an open flyout first.
  ~AppFlyoutController() override;

  bool isOpen() const;
  QMenu* openMenu() const { return _menu; }
  QWidget* openPanel() const { return _panel; }

  // Shows a menu of `entries` with its top left at `globalPos` over the window of `anchor`; closes an open
  // one first. Returns the menu (nullptr without an anchor).
  QMenu* showMenu(QWidget* anchor, QPoint globalPos, const std::vector<MenuEntry>& entries, FlyoutOptions options = {});
  // Shows `panel` with its top left at `globalPos` (kept inside the window of `anchor`) over a barrier that
  // covers that window: a click on the barrier closes the panel instead of reaching what lies below.
  // Closes an open flyout first; the panel is deleted once it has closed. Returns it (nullptr without an
  // anchor).
  QWidget* showPanel(QWidget* anchor, QPoint globalPos, std::unique_ptr<QWidget> panel, FlyoutOptions options = {});
  // Shows `content` (a panel of controls) in a flyout with its top left at `globalPos`, as showMenu does;
  // the flyout owns the content. Returns the flyout (nullptr without an anchor or content).
  QMenu* showContent(QWidget* anchor, QPoint globalPos, std::unique_ptr<QWidget> content, FlyoutOptions options = {});
  // Completes when the open flyout has closed (at once when none is open).
  QCoro::Task<> waitClosed();
  // Closes an open flyout; never fails.
  void dismissIfOpen();

 Q_SIGNALS:
  void closed();

 private:
  QMenu* _open(QMenu* menu, QWidget* anchor, QPoint globalPos, FlyoutOptions options);
  void _onMenuHidden();
  void _onPanelClosed();
  void _finishClosing();

  QPointer<QMenu> _menu;
  QPointer<QWidget> _panel;
  QPointer<QWidget> _barrier;
  std::shared_ptr<class SharedCompletion> _closing;
};

#include "page/component/common/app_flyout_controller.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

#include <algorithm>
#include <functional>
#include <optional>

#include "utils/shared_completion.h"

namespace {

// A tint over the window while a flyout is open; it only paints.
class FlyoutBarrier final : public QWidget {
 public:
  FlyoutBarrier(QWidget* window, QColor colour) : QWidget(window), _colour(colour) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(window->rect());
    show();
    raise();
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), _colour); }

 private:
  QColor _colour;
};

// Keeps Escape from closing a menu that must not close on it.
class SwallowEscape final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
  }
};

// Covers the window under a panel flyout: it tints it, and a press on it outside the panel closes the
// panel; Escape does too when allowed, wherever the focus is inside the panel.
class PanelBarrier final : public QWidget {
 public:
  PanelBarrier(QWidget* window, std::optional<QColor> colour, bool closeOnEscape, std::function<void()> close)
      : QWidget(window), _colour(colour), _closeOnEscape(closeOnEscape), _close(std::move(close)) {
    setObjectName(QStringLiteral("flyoutPanelBarrier"));
    setGeometry(window->rect());
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (_colour) QPainter(this).fillRect(rect(), *_colour);
  }
  // A press the panel's parts leave unhandled (a label, empty space, a control that acts on release)
  // arrives here too: only one outside the panel closes it.
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    if (childAt(event->position().toPoint()) == nullptr) _close();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (_closeOnEscape && event->key() == Qt::Key_Escape) {
      _close();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  std::optional<QColor> _colour;
  bool _closeOnEscape = true;
  std::function<void()> _close;
};

}  // namespace

AppFlyoutController::AppFlyoutController(QObject* parent) : QObject(parent) {}

AppFlyoutController::~AppFlyoutController() { dismissIfOpen(); }

bool AppFlyoutController::isOpen() const {
  return (_menu != nullptr && _menu->isVisible()) || _panel != nullptr;
}

QMenu* AppFlyoutController::showMenu(QWidget* anchor, QPoint globalPos, const std::vector<MenuEntry>& entries,
                                     FlyoutOptions options) {
  if (anchor == nullptr) return nullptr;
  dismissIfOpen();
  return _open(menuFromEntries(entries).release(), anchor, globalPos, options);
}

QMenu* AppFlyoutController::showContent(QWidget* anchor, QPoint globalPos, std::unique_ptr<QWidget> content,
                                        FlyoutOptions options) {
  if (anchor == nullptr || content == nullptr) return nullptr;
  dismissIfOpen();
  auto* menu = new QMenu();
  menu->setAttribute(Qt::WA_TranslucentBackground);
  menu->setStyleSheet(QStringLiteral("QMenu { background: transparent; border: none; padding: 0px; }"));
  auto* action = new QWidgetAction(menu);
  action->setDefaultWidget(content.release());
  menu->addAction(action);
  return _open(menu, anchor, globalPos, options);
}

// Without a parent the menu is a window of its own; it is deleted once it has closed.
QMenu* AppFlyoutController::_open(QMenu* menu, QWidget* anchor, QPoint globalPos, FlyoutOptions options) {
  _menu = menu;
  _closing = std::make_shared<SharedCompletion>();
  if (!options.dismissWithEsc) menu->installEventFilter(new SwallowEscape(menu));
  if (options.barrierColor) _barrier = new FlyoutBarrier(anchor->window(), *options.barrierColor);
  connect(menu, &QMenu::aboutToHide, this, &AppFlyoutController::_onMenuHidden);
  menu->popup(globalPos);
  return menu;
}

QWidget* AppFlyoutController::showPanel(QWidget* anchor, QPoint globalPos, std::unique_ptr<QWidget> panel,
                                        FlyoutOptions options) {
  if (anchor == nullptr || panel == nullptr) return nullptr;
  dismissIfOpen();
  QWidget* window = anchor->window();
  auto* barrier = new PanelBarrier(window, options.barrierColor, options.dismissWithEsc,
                                   [self = QPointer<AppFlyoutController>(this)] {
                                     if (self) self->_onPanelClosed();
                                   });
  QWidget* shown = panel.release();
  shown->setParent(barrier);
  shown->adjustSize();
  const QPoint wanted = barrier->mapFromGlobal(globalPos);
  shown->move(std::max(0, std::min(wanted.x(), barrier->width() - shown->width())),
              std::max(0, std::min(wanted.y(), barrier->height() - shown->height())));
  _barrier = barrier;
  _panel = shown;
  _closing = std::make_shared<SharedCompletion>();
  barrier->show();
  barrier->raise();
  shown->show();
  barrier->setFocus(Qt::PopupFocusReason);
  return shown;
}

void AppFlyoutController::_onPanelClosed() {
  if (_panel == nullptr) return;
  _panel = nullptr;
  _finishClosing();
}

void AppFlyoutController::_onMenuHidden() {
  if (_menu == nullptr) return;
  QMenu* menu = _menu;
  _menu = nullptr;
  disconnect(menu, nullptr, this, nullptr);
  menu->deleteLater();  // it is still delivering its own signals
  _finishClosing();
}

void AppFlyoutController::_finishClosing() {
  // The barrier of a panel holds the panel, which may be the sender of the close.
  if (_barrier) {
    _barrier->hide();
    _barrier->deleteLater();
  }
  _barrier = nullptr;
  const std::shared_ptr<SharedCompletion> closing = std::exchange(_closing, nullptr);
  Q_EMIT closed();
  if (closing) closing->complete();
}

QCoro::Task<> AppFlyoutController::waitClosed() {
  if (!_closing) co_return;
  const std::shared_ptr<SharedCompletion> closing = _closing;
  co_await SharedCompletion::wait(closing);
}

void AppFlyoutController::dismissIfOpen() {
  if (_panel != nullptr) {
    _onPanelClosed();
    return;
  }
  if (_menu == nullptr) return;
  _menu->hide();  // emits aboutToHide when it was shown
  _onMenuHidden();
}

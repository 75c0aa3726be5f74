// Reaching into a tool's project pane from a test: the open dialog of a window and its name dialog or
// buttons, a card's menu picked through a right click, the waits on the database thread, and small image
// files to drop.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

#include "page/component/common/container_with_more.h"
#include "page/component/common/dialog_route.h"
#include "page/component/project_card/project_card.h"
#include "page/component/project_card/project_name_dialog.h"
#include "run_until_done.h"

namespace test_support {

inline void settlePosted() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// Delivers pending events, and waits for more while `done` is false (the database answers on its own
// thread). False instead of hanging when nothing arrives.
inline bool settleUntil(const std::function<bool()>& done) {
  QTimer safety;
  safety.setSingleShot(true);
  bool expired = false;
  QObject::connect(&safety, &QTimer::timeout, [&expired] { expired = true; });
  safety.start(kSafetyTimeout);
  while (!done()) {
    if (expired) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  settlePosted();
  return true;
}

inline DialogRoute* openDialogOf(const QWidget* window) {
  for (DialogRoute* route : window->findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly)) {
    if (!route->isFinished()) return route;
  }
  return nullptr;
}

// The dialog lying over all others in the window.
inline DialogRoute* topDialogOf(const QWidget* window) {
  DialogRoute* top = nullptr;
  for (DialogRoute* route : window->findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly)) {
    if (!route->isFinished()) top = route;
  }
  return top;
}

inline ProjectNameDialog* nameDialogOf(const QWidget* window) {
  DialogRoute* route = openDialogOf(window);
  return route ? qobject_cast<ProjectNameDialog*>(route->content()) : nullptr;
}

inline QAbstractButton* dialogButtonOf(const QWidget* window, const QString& text) {
  DialogRoute* route = openDialogOf(window);
  if (!route) return nullptr;
  for (QAbstractButton* button : route->findChildren<QAbstractButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

inline bool dialogOfShowsText(const QWidget* window, const QString& text) {
  DialogRoute* route = openDialogOf(window);
  if (!route) return false;
  for (QLabel* label : route->findChildren<QLabel*>()) {
    if (label->text().contains(text.toHtmlEscaped()) || label->text() == text) return true;
  }
  return false;
}

// The labels inside `holder` whose text starts with `prefix`, in creation order.
inline QList<QLabel*> labelsStartingWith(const QWidget* holder, const QString& prefix) {
  QList<QLabel*> found;
  for (QLabel* label : holder->findChildren<QLabel*>())
    if (label->text().startsWith(prefix)) found << label;
  return found;
}

// Opens a card's menu with a right click and picks the item.
inline void pickCardMenuItem(ProjectCard* target, const QString& item) {
  ASSERT_NE(target, nullptr);
  ContainerWithMore* container = target->container();
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 20), container->mapToGlobal(QPoint(20, 20)));
  QCoreApplication::sendEvent(container, &click);
  QMenu* menu = container->flyout().openMenu();
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (QAction* action : menu->actions()) texts << action->text();
  EXPECT_EQ(texts, (QStringList{QStringLiteral("重命名"), QStringLiteral("删除")}));
  for (QAction* action : menu->actions()) {
    if (action->text() == item) {
      action->trigger();
      break;
    }
  }
  settlePosted();
}

// Drags `paths` over `target` and drops them there.
inline void dropPathsOn(QWidget* target, const QStringList& paths) {
  auto mime = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
  mime->setUrls(urls);
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent release(QPointF(50, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &release);
}

// A shown 1400 × 800 window to host a pane and its dialogs.
inline std::unique_ptr<QWidget> openPaneHostWindow() {
  auto window = std::make_unique<QWidget>();
  window->resize(1400, 800);
  window->show();
  return window;
}

// The pane over `deps`, filling the shown `window`, once the window is exposed.
template <class Pane, class Deps>
std::unique_ptr<Pane> showPaneIn(QWidget* window, Deps deps) {
  auto pane = std::make_unique<Pane>(std::move(deps), window);
  pane->setGeometry(window->rect());
  pane->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
  settlePosted();
  return pane;
}

// Takes down what showPaneIn and openPaneHostWindow made, then the list controller once its started work
// has ended (`await` runs a task to its end).
template <class Pane, class Controller, class Await>
void closePaneWorld(std::unique_ptr<Pane>& pane, std::unique_ptr<QWidget>& window,
                    std::unique_ptr<Controller>& controller, const Await& await) {
  pane.reset();
  window.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (controller) {
    await(controller->idle());
    controller->onClose();
  }
  controller.reset();
}

// A press and release delivered to the window at the centre of `target`, reaching whatever lies there.
inline void clickThroughWindow(QWidget* target, Qt::MouseButton button = Qt::LeftButton) {
  ASSERT_NE(target, nullptr);
  QWidget* top = target->window();
  ASSERT_NE(top->windowHandle(), nullptr);
  QTest::mouseClick(top->windowHandle(), button, {}, target->mapTo(top, target->rect().center()));
  settlePosted();
}

// Types `text` into whatever has the focus, one key at a time through the window.
inline void typeThroughWindow(QWidget* window, const QString& text) {
  for (const QChar ch : text) QTest::sendKeyEvent(QTest::Click, window->windowHandle(), Qt::Key_unknown, QString(ch), {});
  settlePosted();
}

// A real image file of the given size at `path`.
inline QString writeImageFile(const QString& path, QSize size = QSize(40, 30), const char* format = "PNG",
                              QColor fill = Qt::darkCyan) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(fill);
  EXPECT_TRUE(image.save(path, format));
  return path;
}

}  // namespace test_support

/*
 * Sends hand-built drag-enter and drop events straight to a DesktopImageDropTarget and checks what
 * comes out of it. The fixture's drop handler stores each call's items as one entry in `drops`, so
 * the size of `drops` counts handler calls and its entries show the paths. The target also gets a
 * visibility check that asks the fixture's router, which one test fills in so that a dialog or a
 * second page can cover the target.
 */
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QStackedWidget>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/dialog_route.h"
#include "routes/app_router.h"
#include "routes/topmost_route.h"

namespace {

class DropTargetTest : public testing::Test {
 protected:
  DesktopImageDropTarget* makeTarget(QWidget* parent, std::optional<bool> enable = {}) {
    auto* target = new DesktopImageDropTarget(
        new QLabel(QStringLiteral("pane")),
        [this](std::vector<DropItem> items) -> QCoro::Task<> {
          drops.push_back(std::move(items));
          co_return;
        },
        [this](const QWidget* view) { return isViewOnTopmostRoute(view, router.get()); }, enable, parent);
    return target;
  }
  // ASSERT_TRUE returns only from this helper, so a window that is never exposed marks the test as
  // failed but does not stop it.
  void show(QWidget& window) {
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  static QMimeData* files(const QStringList& paths) {
    auto* mime = new QMimeData;  // owned by the event's caller below
    QList<QUrl> urls;
    for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
    mime->setUrls(urls);
    return mime;
  }
  // Drags the files over the target and, when `drop`, releases them; true when the target took the drag.
  bool dragOver(DesktopImageDropTarget* target, const QStringList& paths, bool drop = true) {
    // The events hold a bare pointer to the mime data, so it has to outlive both of them.
    std::unique_ptr<QMimeData> mime(files(paths));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // Read between the two events, because the drop puts the target back to idle and would hide
    // the highlight.
    highlightedDuringDrag = target->isDraggingOver();
    if (!drop) return enter.isAccepted();
    QDropEvent release(QPointF(10, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    // Sent even after a refused enter, so an empty `drops` covers the release as well as the
    // enter.
    QCoreApplication::sendEvent(target, &release);
    return enter.isAccepted();
  }

  std::unique_ptr<AppRouter> router;
  std::vector<std::vector<DropItem>> drops;
  bool highlightedDuringDrag = false;
};

TEST_F(DropTargetTest, DropHandsTheItemsOverAndReturnsToIdle) {
  QWidget window;
  DesktopImageDropTarget* target = makeTarget(&window);
  show(window);
  EXPECT_TRUE(dragOver(target, {"/photos/a.jpg", "/photos/trip"}));
  EXPECT_TRUE(highlightedDuringDrag);
  EXPECT_FALSE(target->isDraggingOver());
  ASSERT_EQ(drops.size(), 1u);
  ASSERT_EQ(drops[0].size(), 2u);
  EXPECT_EQ(drops[0][0].path, QStringLiteral("/photos/a.jpg"));
  EXPECT_EQ(drops[0][1].path, QStringLiteral("/photos/trip"));

  // A drop without local files calls nothing.
  dragOver(target, {});
  EXPECT_EQ(drops.size(), 1u);
}

TEST_F(DropTargetTest, DisabledTargetTakesNothing) {
  QWidget window;
  DesktopImageDropTarget* target = makeTarget(&window, false);
  show(window);
  // acceptDrops() is QWidget's own flag, not the target's acceptsDrops() that the covered page
  // test asks.
  EXPECT_FALSE(target->acceptDrops());
  EXPECT_FALSE(dragOver(target, {"/photos/a.jpg"}));
  EXPECT_FALSE(highlightedDuringDrag);
  EXPECT_TRUE(drops.empty());
}

TEST_F(DropTargetTest, CoveredPagesIgnoreDrags) {
  QStackedWidget root;
  router = std::make_unique<AppRouter>(root);
  auto page = std::make_unique<QWidget>();
  DesktopImageDropTarget* target = makeTarget(page.get());
  // The page goes to the router and takes its child target along, so the plain pointer is good
  // only while the page stays on the stack.
  router->pushPage(std::move(page), QStringLiteral("/pane"));
  show(root);
  EXPECT_TRUE(target->acceptsDrops());

  // A dialog over the window covers the page.
  QPointer<DialogRoute> dialog = DialogRoute::open(&root, std::make_unique<QLabel>(QStringLiteral("dialog")));
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dragOver(target, {"/photos/a.jpg"}));
  EXPECT_FALSE(highlightedDuringDrag);
  EXPECT_TRUE(drops.empty());
  dialog->finish();
  // No event loop runs between these lines, so pending deleteLater() calls are carried out here
  // before the target is asked again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(target->acceptsDrops());

  // Another page pushed over it covers it too.
  router->pushPage(std::make_unique<QWidget>(), QStringLiteral("/detail"));
  EXPECT_FALSE(target->acceptsDrops());
  router->pop();
  EXPECT_TRUE(target->acceptsDrops());
}

}  // namespace

// A shown window holding an UnclusterView of the test project, whose controller works on the test
// database, bus, clock and pickers, and whose photos decode at once (no thread pool).
#pragma once

#include <QApplication>
#include <QFutureWatcher>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>
#include <QFuture>

#include <memory>

#include "face_cluster_uncluster/fc_uncluster_fixture.h"
#include "page/component/common/content_dialog.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/fade_in_image_source.h"
#include "face_cluster/page/view/fc_uncluster_tiles.h"
#include "face_cluster/page/view/uncluster_photo_grid.h"
#include "face_cluster/page/view/uncluster_view.h"
#include "routes/service_registry.h"

namespace fc_test {

// Gives the view tests a window, a view context and helpers on top of a base fixture that supplies
// the project, clock and pickers. A test gets its view from showView() or builds one from
// context(), acts on it with synthesised clicks, hovers and drops, then reads back the controller,
// the menu or the open dialog. Input handlers run at once but deferred work does not, so settle(),
// flushDeletes() or finishViewWork() has to come between an action and the check of its later
// effects. The window owns the views placed in it and goes before the base fixture is torn down.
class UnclusterViewFixture : public FcUnclusterFixture {
 protected:
  void SetUp() override {
    FcUnclusterFixture::SetUp();
    window = std::make_unique<QWidget>();
    window->resize(1000, 700);
  }
  void TearDown() override {
    window.reset();
    flushDeletes();
    FcUnclusterFixture::TearDown();
  }

  // Needed beside settle(): outside a running event loop, processEvents() leaves deleteLater()
  // requests waiting unless this event type is asked for by name.
  static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  static void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  FcUnclusterViewContext context() {
    FcUnclusterViewContext context;
    context.registry = &registry;
    // Counts calls, not controllers kept: a view whose project already has a controller in the
    // registry still calls this.
    context.makeController = [this](const Project& p) {
      ++controllersMade;
      return std::make_unique<FcUnclusterController>(p, deps());
    };
    context.clock = clock();
    // Decodes inside the call and returns a finished future, so a test waits for no worker, only
    // for settle() to deliver the result. The height asked for is ignored; the width alone sets
    // the size.
    context.decode = [](const QString& path, QSize size) {
      FadeInImageSource source;
      source.filePath = path;
      source.cacheWidth = size.width();
      return QtFuture::makeReadyFuture(decodeFadeInImage(source));
    };
    return context;
  }

  // The view in the shown window; it fills the window.
  UnclusterView* showView(std::vector<ImageModel> images, std::optional<QStringList> initialImportPaths = std::nullopt) {
    auto* view = new UnclusterView(context(), project, std::move(images), std::move(initialImportPaths), window.get());
    // The window has no layout, so a test that resizes it must set the view's geometry again.
    view->setGeometry(window->rect());
    window->show();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and would not compile
    // here.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
    return view;
  }

  // `count` photo files recorded in the project; returned in view order (newest first).
  std::vector<ImageModel> recordedPhotos(int count) {
    // The rising stamp fixes the view order: with a count of 3, shot_2 gets 1002 and comes back at
    // position 0, shot_0 at position 2.
    for (int i = 0; i < count; ++i) addImage(projectId, file(QStringLiteral("shot_%1.png").arg(i)), 1000 + i, 0, 8, 6);
    return projectImages();
  }

  static QPoint centreOf(const QRect& rect) { return rect.center(); }
  static void click(FcUnclusterPhotoGrid* grid, QPoint at, Qt::KeyboardModifiers modifiers = {},
                    Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(grid->viewport(), button, modifiers, at);
  }
  static void clickPhoto(FcUnclusterPhotoGrid* grid, int position, Qt::KeyboardModifiers modifiers = {},
                         Qt::MouseButton button = Qt::LeftButton) {
    click(grid, centreOf(grid->photoRect(position)), modifiers, button);
  }
  static void hover(FcUnclusterPhotoGrid* grid, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, grid->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &move);
  }

  // The ids the controller holds, in the order they were chosen.
  std::vector<std::int64_t> selectedIds(const UnclusterView* view) const { return view->controller()->selectedImageIds().values(); }
  static std::vector<std::int64_t> idsAt(const std::vector<ImageModel>& images, std::initializer_list<int> positions) {
    std::vector<std::int64_t> ids;
    for (int position : positions) ids.push_back(images[static_cast<std::size_t>(position)].id);
    return ids;
  }

  static QAction* action(QMenu* menu, const QString& text) {
    if (menu == nullptr) return nullptr;
    for (QAction* candidate : menu->actions()) {
      if (candidate->text() == text) return candidate;
    }
    return nullptr;
  }
  // A null menu gives an empty list, so comparing the texts also catches a menu that did not open.
  static QStringList actionTexts(QMenu* menu) {
    QStringList texts;
    if (menu != nullptr) {
      for (QAction* candidate : menu->actions()) texts << candidate->text();
    }
    return texts;
  }

  DialogRoute* openDialog() const {
    for (DialogRoute* route : window->findChildren<DialogRoute*>()) {
      // A closed dialog's route may still be a child of the window until its deletion is carried
      // out, so finished ones are passed over.
      if (!route->isFinished()) return route;
    }
    return nullptr;
  }
  QPushButton* dialogButton(const QString& text) const {
    DialogRoute* route = openDialog();
    if (route == nullptr) return nullptr;
    for (QPushButton* candidate : route->findChildren<QPushButton*>()) {
      if (candidate->text() == text) return candidate;
    }
    return nullptr;
  }
  QString dialogText() const {
    DialogRoute* route = openDialog();
    auto* dialog = route ? qobject_cast<ContentDialog*>(route->content()) : nullptr;
    auto* body = dialog ? qobject_cast<QLabel*>(dialog->body()) : nullptr;
    return body ? QTextDocumentFragment::fromHtml(body->text()).toPlainText() : QString();
  }

  // Drags the paths over the view and drops them; false when the view refused the drag.
  static bool dropOn(UnclusterView* view, const QStringList& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    // The event only points at the mime data, which must therefore outlive both events.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->dropTarget(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->dropTarget(), &drop);
    return true;
  }

  // Lets an import the view started run past the overlay's pause, then waits for all of its work.
  void finishViewWork(UnclusterView* view) {
    // The pause runs on the test clock, so without this step the awaits below would wait for a
    // timer that nobody advances.
    if (clock()->pendingTimers() > 0) clock()->advanceBy(FcUnclusterController::kOverlayPaintDelayMs);
    await(view->idle());
    await(view->controller()->idle());
  }

  // Declared before the window and so destroyed after it, because a view takes its controller out
  // of the registry when it goes.
  ServiceRegistry registry;
  std::unique_ptr<QWidget> window;
  int controllersMade = 0;
};

}  // namespace fc_test

// A shown window holding the ClusteredView of the clustered test project (eight persons P0 … P7, three
// suspected clusters I0 … I2, two unclassified photos), whose controller works on the test database, bus
// and clock; photos "decode" at once (the files do not exist, so they fail), avatars get a fixed photo
// size, and failures of operations nobody awaits are recorded.
#pragma once

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocumentFragment>

#include <memory>

#include "face_cluster/data/face_repository.h"
#include "face_cluster_controllers/fc_clustered_controller_fixture.h"
#include "page/component/common/content_dialog.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/info_bar.h"
#include "face_cluster/page/component/cluster_item_widget.h"
#include "face_cluster/page/component/editable_cluster_name_widget.h"
#include "face_cluster/page/view/clustered_photo_grid.h"
#include "face_cluster/page/view/clustered_view.h"
#include "face_cluster/page/view/fc_cluster_list_panels.h"
#include "face_cluster/page/view/fc_clustered_photo_pane.h"
#include "routes/service_registry.h"

namespace fc_test {

class ClusteredViewFixture : public FcClusteredFixture {
 protected:
  void SetUp() override {
    FcClusteredFixture::SetUp();
    faces = std::make_unique<FaceRepository>(database());
    window = std::make_unique<QWidget>();
    window->resize(1200, 800);
  }
  void TearDown() override {
    window.reset();
    flushDeletes();
    FcClusteredFixture::TearDown();
  }

  static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  static void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  FcClusteredViewContext context() {
    FcClusteredViewContext context;
    context.registry = &registry;
    context.makeController = [this](const Project&) {
      ++controllersMade;
      return newController();
    };
    context.events = &events;
    context.clock = clock();
    context.decode = [](const QString&, QSize) { return QtFuture::makeReadyFuture(QImage()); };
    context.readDimensions = [](QString) -> QCoro::Task<bridge::ImageDimensions> {
      co_return bridge::ImageDimensions{400, 300};
    };
    context.loadFaces = [this](std::int64_t imageId) { return faces->getImageFaces(imageId); };
    context.uncaught = [this](std::exception_ptr error) { uncaughtErrors << fcErrorText(error); };
    return context;
  }

  // The view of `projectId`, loaded, in the shown window.
  ClusteredView* showView() {
    auto* view = new ClusteredView(context(), projectFor(projectId), window.get());
    view->setGeometry(window->rect());
    view->show();  // the window may be on screen already
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    waitUntilLoaded(*view->controller());
    finish(view);
    return view;
  }

  Project projectFor(std::int64_t id) {
    Project project;
    project.id = id;
    return project;
  }

  // Lets the work the view and its controller started end (reloads announced on the bus included), and the
  // widgets follow: rounds of waiting until two rounds in a row found nothing loading.
  void finish(ClusteredView* view) {
    int quietRounds = 0;
    for (int round = 0; round < 50 && quietRounds < 2; ++round) {
      await(view->idle());
      drainDatabase();
      settle();
      const FcClusteredController* controller = view->controller();
      const bool busy = controller != nullptr && (controller->isLoading() || controller->isLoadingImages());
      quietRounds = busy ? 0 : quietRounds + 1;
    }
  }

  // Entries of the person list in order: "P0" … for persons, else the entry's label.
  QStringList listEntries(ClusteredView* view) const {
    QStringList names;
    for (const QPointer<QWidget>& tile : view->personList()->grid()->tiles()) {
      if (auto* person = qobject_cast<ClusterItemWidget*>(tile.data())) {
        names << label(person->cluster().id);
      } else if (auto* entry = qobject_cast<FcListEntryTile*>(tile.data())) {
        names << entry->label();
      }
    }
    return names;
  }

  ClusterItemWidget* personTile(ClusteredView* view, int position) const {
    return view->personList()->tileOf(personIds.at(static_cast<std::size_t>(position)));
  }

  static void click(QWidget* widget, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton,
                    std::optional<QPoint> at = std::nullopt) {
    QTest::mouseClick(widget, button, modifiers, at.value_or(QPoint(widget->width() / 2, widget->height() - 4)));
  }
  static void clickPhoto(FcClusteredPhotoGrid* grid, int position, Qt::KeyboardModifiers modifiers = {},
                         Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(grid->viewport(), button, modifiers, grid->photoRect(position).center());
  }

  static QAction* action(QMenu* menu, const QString& text) {
    if (menu == nullptr) return nullptr;
    for (QAction* candidate : menu->actions())
      if (candidate->text() == text) return candidate;
    return nullptr;
  }
  static QStringList actionTexts(QMenu* menu) {
    QStringList texts;
    if (menu != nullptr)
      for (QAction* candidate : menu->actions()) texts << candidate->text();
    return texts;
  }
  // The entries of a sub-menu, built as it opens.
  static QMenu* openSubMenu(QMenu* menu, const QString& text) {
    QAction* entry = action(menu, text);
    if (entry == nullptr || entry->menu() == nullptr) return nullptr;
    Q_EMIT entry->menu()->aboutToShow();
    return entry->menu();
  }

  DialogRoute* openDialog() const {
    for (DialogRoute* route : window->findChildren<DialogRoute*>())
      if (!route->isFinished()) return route;
    return nullptr;
  }
  QPushButton* dialogButton(const QString& text) const {
    DialogRoute* route = openDialog();
    if (route == nullptr) return nullptr;
    for (QPushButton* candidate : route->findChildren<QPushButton*>())
      if (candidate->text() == text) return candidate;
    return nullptr;
  }
  QString dialogTitle() const {
    DialogRoute* route = openDialog();
    auto* dialog = route ? qobject_cast<ContentDialog*>(route->content()) : nullptr;
    return dialog ? dialog->title() : QString();
  }
  QString dialogText() const {
    DialogRoute* route = openDialog();
    auto* dialog = route ? qobject_cast<ContentDialog*>(route->content()) : nullptr;
    auto* body = dialog ? qobject_cast<QLabel*>(dialog->body()) : nullptr;
    return body ? QTextDocumentFragment::fromHtml(body->text()).toPlainText() : QString();
  }
  // Closes the open dialog with the button of that text.
  void press(const QString& text, ClusteredView* view) {
    QPushButton* button = dialogButton(text);
    ASSERT_NE(button, nullptr) << text.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    finish(view);
  }
  // "title|content" of every info bar shown so far.
  QStringList infoBars() const {
    QStringList bars;
    for (InfoBar* bar : window->findChildren<InfoBar*>()) bars << bar->title() + QStringLiteral("|") + bar->content();
    return bars;
  }

  // Sends a drag of these photo ids over the tile and drops it; false when the tile refused it.
  static bool dropPhotos(QWidget* tile, const std::vector<std::int64_t>& ids) {
    std::unique_ptr<QMimeData> mime = fcPhotoIdsMimeData(ids);
    const QPoint at = tile->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tile, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tile, &drop);
    return true;
  }

  std::vector<QString> selectedPhotoNames(ClusteredView* view) const {
    std::vector<QString> names;
    for (const std::int64_t id : view->controller()->selectedImageIds().values())
      names.push_back(*const_cast<ClusteredViewFixture*>(this)->queryText(
          QStringLiteral("SELECT path FROM fc_images WHERE id = %1").arg(id)));
    for (QString& name : names) name = name.section(QLatin1Char('/'), -1);
    return names;
  }

  // More photos of a person: "<prefix>0.jpg" …, one face each.
  void addPhotosTo(std::int64_t clusterId, const QString& prefix, int count, std::optional<double> confidence = 0.9) {
    for (int i = 0; i < count; ++i) addFace(addImage(projectId, QStringLiteral("/p/%1%2.jpg").arg(prefix).arg(i)), clusterId, confidence);
  }

  ServiceRegistry registry;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<FaceRepository> faces;
  QStringList uncaughtErrors;
  int controllersMade = 0;
};

}  // namespace fc_test

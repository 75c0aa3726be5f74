/*
 * Builds a group photo with three faces and drives a real sidebar beside the clustered controller
 * in a shown window. SetUp prepares the rows and the window, and openSidebar then connects
 * controller, event bus and database readers through one context, so it has to run before any
 * helper that touches the sidebar or the controller. Selections go through the controller, settle
 * waits until the sidebar has caught up, and the remaining helpers read its widgets or press
 * dialog buttons. TearDown removes the window, and the sidebar with it, before the controller.
 */
#include "sidebar_fixture.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>

#include "face_cluster/data/cluster_repository.h"
#include "face_cluster/data/face_repository.h"
#include "face_cluster/page/component/fc_clustered_view_scope.h"
#include "face_cluster/page/view/fc_sidebar_face_cell.h"

namespace fc_test {

void SidebarFixture::SetUp() {
  // Comes first, because the project, personIds and imageOfCluster used below belong to the base
  // fixture.
  FcClusteredFixture::SetUp();
  groupImage = addImage(projectId, QStringLiteral("/p/G.jpg"), 0, 0, 4000, 3000);
  exec(QStringLiteral("UPDATE fc_images SET file_size = 2048 WHERE id = %1").arg(groupImage));
  groupFaceP0 = addFace(groupImage, personIds[0], 0.9);
  groupFaceP1 = addFace(groupImage, personIds[1], 0.8);
  groupFaceNobody = addFace(groupImage, std::nullopt, 0.7);
  coverFaceP0 =
      queryInt(QStringLiteral("SELECT id FROM fc_faces WHERE image_id = %1").arg(imageOfCluster[personIds[0]]));
  // P0's cover is a face on a photo other than the group photo, so the tests can tell the cover
  // from the current face.
  setRepresentativeFace(personIds[0], coverFaceP0);
  window = std::make_unique<QWidget>();
  window->resize(1000, 800);
  new QHBoxLayout(window.get());
  window->show();
  // A fatal failure in SetUp keeps the test body from running, so no test clicks into a window
  // that never appeared.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void SidebarFixture::TearDown() {
  // Pending reads end while everything they use is still alive. A test that opened no sidebar, or
  // deleted it and cleared the pointer, skips this.
  if (sidebar != nullptr) settle();
  // The sidebar is a child of the window and goes with it. Its context holds a plain pointer to
  // the controller, so the controller is reset only after the deferred deletions below.
  window.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  controller.reset();
  FcClusteredFixture::TearDown();
}

void SidebarFixture::openSidebar(std::function<void(FcImageDetailSidebarContext&)> adjust) {
  controller = openController();
  FcImageDetailSidebarContext context;
  context.controller = controller.get();
  context.events = &events;
  context.clock = clock();
  context.readDimensions = [](QString) -> QCoro::Task<bridge::ImageDimensions> {
    co_return bridge::ImageDimensions{640, 480};
  };
  auto faces = std::make_shared<FaceRepository>(database());
  // The lambda shares ownership of the repository, which therefore lives as long as the context
  // keeps the function.
  context.loadFaces = [faces](std::int64_t imageId) { return faces->getImageFaces(imageId); };
  auto clusters = std::make_shared<ClusterRepository>(database(), clock());
  context.loadClusterName = [clusters](std::int64_t clusterId) { return clusters->getClusterName(clusterId); };
  context.uncaught = [](std::exception_ptr error) {
    ADD_FAILURE() << "unexpected failure: " << fcErrorText(error).toStdString();
  };
  // Runs after all defaults are set, so a test can replace any of them, such as loadFaces with a
  // reader that throws.
  if (adjust) adjust(context);
  sidebar = new ImageDetailSidebar(std::move(context), window.get());
  window->layout()->addWidget(sidebar);
  settle();
}

void SidebarFixture::selectPhoto(std::int64_t imageId) {
  controller->toggleSelection(imageId, positionOf(imageId), controller->clusterImages(), false);
}

void SidebarFixture::settle() {
  // Twice: a confirmed question ends its task and only then starts the jump, from the same call.
  await(sidebar->idle());
  await(sidebar->idle());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int SidebarFixture::positionOf(std::int64_t imageId) const {
  // Searches only the images of the person or group shown now, so the same photo can have another
  // position after a jump.
  const std::vector<ImageModel>& images = controller->clusterImages();
  for (std::size_t index = 0; index < images.size(); ++index)
    if (images[index].id == imageId) return static_cast<int>(index);
  return -1;
}

QStringList SidebarFixture::contentTexts() const {
  QStringList texts;
  for (const QLabel* label : sidebar->content()->findChildren<QLabel*>()) {
    // Visibility is judged relative to the sidebar, so labels inside a hidden part of the content
    // are left out whatever the state of the window.
    if (label->isVisibleTo(sidebar) && !label->text().isEmpty()) texts << label->text();
  }
  return texts;
}

QString SidebarFixture::detailValue(const QString& label) const {
  for (const QLabel* value : sidebar->content()->findChildren<QLabel*>(QStringLiteral("detailValue")))
    if (value->property("detailLabel").toString() == label) return value->text();
  return {};
}

FcSidebarFaceCell* SidebarFixture::cellOfFace(std::int64_t faceId) const {
  for (FcSidebarFaceCell* cell : sidebar->faceCells())
    if (cell->face().id == faceId) return cell;
  return nullptr;
}

DialogRoute* SidebarFixture::openDialog() const {
  for (DialogRoute* route : window->findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly))
    if (!route->isFinished()) return route;
  return nullptr;
}

bool SidebarFixture::pressDialogButton(const QString& text) {
  DialogRoute* route = openDialog();
  if (route == nullptr) return false;
  for (QPushButton* button : route->content()->findChildren<QPushButton*>()) {
    if (button->text() != text) continue;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
  }
  return false;
}

}  // namespace fc_test

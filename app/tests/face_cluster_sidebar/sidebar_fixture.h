// The photo sidebar in a shown window over the clustered fixture's project, following its controller. A
// group photo "G.jpg" (recorded 4000 × 3000, 2048 bytes) carries a face of P0, a face of P1 and a face of
// nobody, in that order; P0's cover is its face on its own photo "P0.jpg". Avatars measure photos as
// 640 × 480; the faces and names are read from the fixture's database, or by the reader a test sets.
#pragma once

#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "face_cluster_controllers/fc_clustered_controller_fixture.h"
#include "page/component/common/dialog_route.h"
#include "face_cluster/page/view/image_detail_sidebar.h"

namespace fc_test {

class SidebarFixture : public FcClusteredFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the controller (P0 shown) and the sidebar beside it.
  void openSidebar(std::function<void(FcImageDetailSidebarContext&)> adjust = {});
  // Selects the photo alone among the shown photos.
  void selectPhoto(std::int64_t imageId);
  // Waits until the sidebar's reads, jumps and renames have ended.
  void settle();
  // The position of the photo in the controller's clusterImages, -1 when not there.
  int positionOf(std::int64_t imageId) const;

  // Texts of the visible labels of the sidebar's content, in layout order.
  QStringList contentTexts() const;
  // The shown value of the detail item, empty when the item is not shown.
  QString detailValue(const QString& label) const;
  FcSidebarFaceCell* cellOfFace(std::int64_t faceId) const;
  // The open dialog of the window, or nullptr.
  DialogRoute* openDialog() const;
  // Presses the dialog's button with this text; false when there is none.
  bool pressDialogButton(const QString& text);

  std::unique_ptr<QWidget> window;
  std::unique_ptr<FcClusteredController> controller;
  ImageDetailSidebar* sidebar = nullptr;

  std::int64_t groupImage = 0;
  std::int64_t groupFaceP0 = 0;
  std::int64_t groupFaceP1 = 0;
  std::int64_t groupFaceNobody = 0;
  std::int64_t coverFaceP0 = 0;
};

}  // namespace fc_test

/*
 * Builds three scenes, of the confirm dock, the confirm summary and the package chooser, from one
 * fixed set of four packages. The dock and summary scenes share a view made from the first two
 * packages and varied only by its phase, while the chooser gets the whole list through callbacks.
 * Each scene comes back as a parentless widget that the caller owns, and its children are deleted
 * with it.
 */
#include "pp_dock_gallery_scenes.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "pick_photo/page/dock/pp_pick_confirm_dock.h"
#include "pick_photo/page/dock/pp_pick_confirm_flow.h"
#include "pick_photo/page/package/pp_pick_package_chooser.h"

namespace {

PpProjectUpsellPackage samplePackage(std::int64_t id, const QString& name, std::int64_t photos, std::int64_t cents) {
  PpProjectUpsellPackage package;
  package.id = id;
  package.name = name;
  package.photoCount = photos;
  package.priceCents = cents;
  return package;
}

std::vector<PpProjectUpsellPackage> samplePackages() {
  auto required = samplePackage(1, QStringLiteral("基础精修十张"), 10, 29900);
  required.isRequired = 1;
  auto recommended = samplePackage(2, QStringLiteral("全家福加选套餐（含相框与电子相册）"), 20, 59900);
  recommended.isRecommended = 1;
  recommended.strikePriceCents = 79900;
  recommended.services = {QStringLiteral("相框"), QStringLiteral("电子相册"), QStringLiteral("精修"),
                          QStringLiteral("底片全送"), QStringLiteral("加急"), QStringLiteral("摆台"), QStringLiteral("水晶")};
  auto small = samplePackage(3, QStringLiteral("加五张"), 5, 9950);
  small.services = {QStringLiteral("精修")};
  return {required, recommended, small, samplePackage(4, QStringLiteral("整组底片"), 120, 120000)};
}

// Picks the chosen packages by position, so the first two entries of samplePackages must keep
// their places. Their prices, 29900 + 59900, give the 89800 of extraCents, which is written out
// here and not computed.
PpPickDockView sampleView(std::int64_t phase) {
  const auto packages = samplePackages();
  return PpPickDockView{.picked = 32,
                        .limit = 120,
                        .blocked = false,
                        .extraCents = 89800,
                        .chosenPackages = {packages[0], packages[1]},
                        .optionalPackagesExist = true,
                        .phase = phase};
}

}  // namespace

std::unique_ptr<QWidget> ppConfirmDockScene() {
  auto host = std::make_unique<QWidget>();
  // The id selector keeps the background on the host itself; a bare rule would cascade to the
  // label and the docks inside it.
  host->setObjectName(QStringLiteral("ppDockSceneGround"));
  host->setStyleSheet(QStringLiteral("#ppDockSceneGround { background: #101012; }"));
  // Bright photo-like bands beneath, seen blurred through the glass.
  auto* beneath = new QLabel(host.get());
  QImage bands(900, 220, QImage::Format_RGB32);
  bands.fill(QColor(0x10, 0x10, 0x12));
  QPainter painter(&bands);
  // Nine bands at a pitch of 100 px, each 84 px wide: the last runs from 808 to 892, inside the
  // 900 px image.
  for (int band = 0; band < 9; ++band)
    painter.fillRect(QRect(band * 100 + 8, 8, 84, 204), QColor::fromHsv(band * 40, 160, 220));
  painter.end();
  beneath->setPixmap(QPixmap::fromImage(bands));
  beneath->setGeometry(0, 0, 900, 220);
  for (int row = 0; row < 2; ++row) {
    auto* dock = new PpPickConfirmDock({}, host.get());
    dock->setBackdrop(beneath);
    dock->setView(sampleView(row == 0 ? 1 : 2));
    // Both areas start at the top; they are 110 and 220 px high, so the second reaches 110 px
    // further down.
    dock->setGeometry(dock->placeIn(QRect(0, 0, 900, 110 + row * 110)));
  }
  return host;
}

std::unique_ptr<QWidget> ppConfirmSummaryScene() {
  auto host = std::make_unique<QWidget>();
  host->setObjectName(QStringLiteral("ppSummarySceneGround"));
  host->setStyleSheet(QStringLiteral("#ppSummarySceneGround { background: #272729; }"));
  auto* column = new QVBoxLayout(host.get());
  column->setContentsMargins(24, 24, 24, 24);
  // The layout parents the released body to the host, which then deletes it.
  column->addWidget(ppPickConfirmSummary(sampleView(1)).release());
  column->addStretch(1);
  return host;
}

std::unique_ptr<QWidget> ppPackageChooserScene() {
  const auto packages = samplePackages();
  // The list is captured by value because the callback outlives this function's local. The chosen
  // id 1 is the required package.
  return std::make_unique<PpPickPackageChooser>(
      PpPackageListSeams{.packages = [packages] { return packages; },
                         .chosen = [] { return PpPackageIds{1}; },
                         .toggle = {}},
      std::nullopt);
}

/*
 * Keeps one tile per package id and brings the tiles in line with what the callbacks report. The
 * constructor, a tap and the owner all go through refresh, which sets each selection from chosen.
 * Scrolling to the target is separate: the first show event queues it, and it then runs as an
 * animation of the scroll bar.
 */
#include "pick_photo/page/package/pp_pick_upsell_package_dialog_list.h"

#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <set>

#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/page/package/pp_upsell_package_pick_tile.h"

PpPackageListSeams ppPackageListSeamsOver(PickPhotoController& controller) {
  // The callbacks hold a guarded pointer: once the controller is destroyed they report no packages
  // and no choice, and a toggle does nothing.
  QPointer<PickPhotoController> held(&controller);
  return PpPackageListSeams{
      .packages = [held] { return held ? held->packages() : std::vector<PpProjectUpsellPackage>{}; },
      .chosen = [held] { return held ? held->chosenPackageIds() : PpPackageIds{}; },
      .toggle =
          [held](std::int64_t packageId) {
            if (held) held->toggleSelectedUpsellPackage(packageId);
          },
  };
}

PpPickUpsellPackageDialogList::PpPickUpsellPackageDialogList(PpPackageListSeams seams,
                                                         std::optional<std::int64_t> scrollToPackageId, QWidget* parent)
    : QScrollArea(parent), _seams(std::move(seams)), _target(scrollToPackageId) {
  setObjectName(QStringLiteral("ppPickUpsellPackageList"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* holder = new QWidget;
  holder->setObjectName(QStringLiteral("ppPickUpsellPackageListBody"));
  _column = new QVBoxLayout(holder);
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(0);
  // The stretch stays last because tiles are inserted by index from 0, so a short list is packed
  // at the top.
  _column->addStretch(1);
  setWidget(holder);
  setStyleSheet(QStringLiteral("#ppPickUpsellPackageList, #ppPickUpsellPackageListBody { background: #18181A; }"));
  _scrolling = new QVariantAnimation(this);
  _scrolling->setDuration(kScrollMs);
  _scrolling->setEasingCurve(QEasingCurve::OutCubic);
  connect(_scrolling, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { verticalScrollBar()->setValue(value.toInt()); });
  refresh();
}

void PpPickUpsellPackageDialogList::refresh() {
  const auto packages = _seams.packages ? _seams.packages() : std::vector<PpProjectUpsellPackage>{};
  const PpPackageIds chosen = _seams.chosen ? _seams.chosen() : PpPackageIds{};
  std::set<std::int64_t> listed;
  for (const auto& package : packages) listed.insert(package.id);
  for (auto it = _tiles.begin(); it != _tiles.end();) {
    if (listed.contains(it->first)) {
      ++it;
      continue;
    }
    // Hidden at once, since the deletion waits for the event loop and the tile would otherwise
    // keep its place until then.
    it->second->hide();
    it->second->deleteLater();  // it may be handling the tap that removed it
    it = _tiles.erase(it);
  }
  int index = 0;
  for (const auto& package : packages) {
    const std::int64_t id = package.id;
    auto found = _tiles.find(id);
    if (found == _tiles.end()) {
      auto* tile = new PpUpsellPackagePickTile(package, chosen.contains(id), [this, id] {
        if (_seams.toggle) _seams.toggle(id);
        // Run even if the toggle was refused, so the tile goes back to the choice actually held.
        refresh();
      });
      found = _tiles.emplace(id, tile).first;
    }
    found->second->setSelected(chosen.contains(id));
    _column->insertWidget(index++, found->second);  // moves a kept tile to its place
  }
}

PpUpsellPackagePickTile* PpPickUpsellPackageDialogList::tileFor(std::int64_t packageId) const {
  const auto found = _tiles.find(packageId);
  return found == _tiles.end() ? nullptr : found->second;
}

int PpPickUpsellPackageDialogList::targetOffsetFor(const PpUpsellPackagePickTile& tile) const {
  // The alignment is a share of the free height, not of the whole view: with a view of 520 and a
  // tile of 120, room is 400 and the tile's top lands 32 below the view's top. A tile at y 600
  // gives 568; one at y 0 gives -32, clamped to the minimum.
  const double room = viewport()->height() - tile.height();
  const int offset = static_cast<int>(std::lround(tile.y() - kTargetAlignment * room));
  return std::clamp(offset, verticalScrollBar()->minimum(), verticalScrollBar()->maximum());
}

void PpPickUpsellPackageDialogList::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  if (_scrolledOnce) return;
  _scrolledOnce = true;
  // After the first frame, when the tiles have their places.
  QTimer::singleShot(0, this, [this] { _scrollToTargetIfNeeded(); });
}

void PpPickUpsellPackageDialogList::_scrollToTargetIfNeeded() {
  if (!_target) return;
  PpUpsellPackagePickTile* tile = tileFor(*_target);
  // A target that is not listed has no tile, and the list then stays where it is.
  if (tile == nullptr || !tile->isVisible()) return;
  _scrolling->stop();
  _scrolling->setStartValue(verticalScrollBar()->value());
  _scrolling->setEndValue(targetOffsetFor(*tile));
  _scrolling->start();
}

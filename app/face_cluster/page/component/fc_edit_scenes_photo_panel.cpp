// The scene editor's photo panel: the active group's photos, their selection, drags onto other groups and
// the photo menu's move, copy and delete. Each change is written at once, the project's counts recounted,
// the change announced, and the scene list read again.
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

#include "face_cluster/service/fc_event_names.h"
#include "face_cluster/controller/fc_photo_selection.h"
#include "face_cluster/data/face_repository.h"
#include "page/component/common/progress_ring.h"
#include "face_cluster/page/component/fc_copy_to_scenes_dialog.h"
#include "face_cluster/page/component/fc_edit_scenes_dialog.h"
#include "face_cluster/page/component/fc_edit_scenes_repositories.h"
#include "face_cluster/page/component/fc_scene_photo_grid.h"
#include "page/component/common/decoded_image_cache.h"
#include "service/error_format.h"
#include "face_cluster/page/view/fc_uncluster_tiles.h"
#include "utils/event_bus.h"

namespace {

// Starts without text; _redrawImagePanel() fills it in and decides whether it shows.
QLabel* chip(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setStyleSheet(QStringLiteral("color: #00E64B; background: rgba(0,230,75,0.15); border-radius: 4px; padding: 2px 6px;"));
  return label;
}

// Two names "A" and "B" give "A、B"; a single name stays as it is.
QString joined(const QStringList& names) { return names.join(QStringLiteral("、")); }

}  // namespace

// Makes one stack with three pages: a message, a ring and the photos. It also sets the pointers
// that _redrawImagePanel() uses without checking, so it has to run before the first redraw.
std::unique_ptr<QWidget> FcEditScenesDialog::_buildImagePanel() {
  auto panel = std::make_unique<QStackedWidget>();
  _imagePanel = panel.get();
  _photoMessage = new QLabel(panel.get());
  _photoMessage->setAlignment(Qt::AlignCenter);
  panel->addWidget(_photoMessage);
  auto spinner = std::make_unique<ProgressRing>();
  spinner->setValue(std::nullopt);
  spinner->setFixedSize(40, 40);
  auto ringPage = std::make_unique<QWidget>();
  auto* ringLayout = new QVBoxLayout(ringPage.get());
  ringLayout->addWidget(spinner.release(), 0, Qt::AlignCenter);
  _photoRing = ringPage.release();
  panel->addWidget(_photoRing);

  _photoPage = new QWidget(panel.get());
  auto* layout = new QVBoxLayout(_photoPage);
  layout->setContentsMargins(0, 10, 0, 0);
  auto* header = new QWidget(_photoPage);
  auto* headerLayout = new QHBoxLayout(header);
  headerLayout->setContentsMargins(15, 0, 15, 0);
  _photoHeading = new QLabel(header);
  QFont font = _photoHeading->font();
  font.setPointSize(16);
  font.setWeight(QFont::DemiBold);
  _photoHeading->setFont(font);
  headerLayout->addWidget(_photoHeading);
  _photoCount = new QLabel(header);
  _photoCount->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.6);"));
  headerLayout->addWidget(_photoCount);
  _sceneChip = chip(header);
  _photoChip = chip(header);
  headerLayout->addWidget(_sceneChip);
  headerLayout->addWidget(_photoChip);
  headerLayout->addStretch(1);
  layout->addWidget(header);

  // The grid asks for the selection and reports clicks through these hooks, so _selectedImageIds
  // stays the one set that the menu, the chips and the operations work from.
  FcScenePhotoGridHooks hooks;
  hooks.isSelected = [this](std::int64_t id) { return _selectedImageIds.contains(id); };
  hooks.onTap = [this](std::int64_t id, int position, Qt::KeyboardModifiers modifiers) {
    toggleImageSelection(id, position, modifiers);
  };
  hooks.dragPayload = [this](const ImageModel& photo) { return dragPayloadFor(photo); };
  hooks.onDragStarted = [this](const ImageModel& photo) { onImageDragStarted(photo); };
  // Selecting by right click takes the same path as a normal click, modifiers included.
  hooks.onContextSelect = [this](std::int64_t id, int position, Qt::KeyboardModifiers modifiers) {
    toggleImageSelection(id, position, modifiers);
  };
  hooks.menuEntries = [this] { return sceneImageMenuEntries(); };
  hooks.onSelectAll = [this] { selectAllSceneImages(); };
  hooks.selectedCount = [this] { return static_cast<int>(_selectedImageIds.size()); };
  hooks.onClearSelection = [this] { clearSceneImageSelection(); };
  // The loader holds its own shared pointer, so this repository lives as long as any copy of the
  // loader does, independently of _repositories.
  auto faces = std::make_shared<FaceRepository>(_context.database);
  ImageWithFaceAnnotationsWidget::LoadFaces loadFaces = [faces](std::int64_t imageId) { return faces->getImageFaces(imageId); };
  _photoGrid = new FcScenePhotoGrid(std::move(hooks), *_photos, std::move(loadFaces), _context.clock, _photoPage);
  layout->addWidget(_photoGrid, 1);
  panel->addWidget(_photoPage);
  return panel;
}

// Picks the page from the state, in order: no active group, photos being read, no photos, photos.
// The selection handlers call this alone, since they change nothing in the scene list.
void FcEditScenesDialog::_redrawImagePanel() {
  const std::optional<std::int64_t> active = activeSceneId();
  if (!active || !_sceneRows) {
    _photoMessage->setText(QStringLiteral("请选择场景"));
    _imagePanel->setCurrentWidget(_photoMessage);
    return;
  }
  // Tested before the photos are looked at, because _sceneImages still holds the previous group's
  // photos while a read is under way.
  if (_isLoadingImages) {
    _imagePanel->setCurrentWidget(_photoRing);
    return;
  }
  _photoHeading->setText(fcSceneDisplayName(*active, fcSceneNameIn(*_sceneRows, *active)));
  _photoCount->setText(QStringLiteral("共 %1 张照片").arg(_sceneImages.size()));
  _sceneChip->setText(QStringLiteral("已选 %1 个场景").arg(_sceneSelection.order.size()));
  // One selected group is the normal case and gets no chip, so this one appears from two on, while
  // the photo chip below appears from the first selected photo.
  _sceneChip->setVisible(_sceneSelection.order.size() > 1);
  _photoChip->setText(QStringLiteral("已选 %1 张").arg(_selectedImageIds.size()));
  _photoChip->setVisible(!_selectedImageIds.empty());
  if (_sceneImages.empty()) {
    // The same label also serves the case without an active group, so its text is set each time
    // before the page is shown.
    _photoMessage->setText(QStringLiteral("该场景没有任何照片"));
    _imagePanel->setCurrentWidget(_photoMessage);
    return;
  }
  // The grid is refilled just for another group or another number of photos. A change of selection
  // alone passes by and ends in the repaint below. The same group with an equal number of new
  // photos is caught because the photo read resets _shownSceneId first.
  if (_shownSceneId != active || _photoGrid->images().size() != _sceneImages.size()) {
    _shownSceneId = active;
    _photoGrid->setImages(_sceneImages);
    _imagePanel->setCurrentWidget(_photoPage);
    _photoGrid->setFocus(Qt::OtherFocusReason);  // so that Ctrl+A selects the new photos at once
  }
  _imagePanel->setCurrentWidget(_photoPage);
  // The photos themselves are unchanged here, so repainting is enough to bring the selection marks
  // up to date.
  _photoGrid->viewport()->update();
}

// `position` is the photo's index in _sceneImages, the same list that is handed on here. Ctrl and
// Meta are passed as one flag and Shift as another.
void FcEditScenesDialog::toggleImageSelection(std::int64_t imageId, int position, Qt::KeyboardModifiers modifiers) {
  fcClickPhoto(_selectedImageIds, _lastSelectedIndex, imageId, position, _sceneImages,
               modifiers & (Qt::ControlModifier | Qt::MetaModifier), modifiers & Qt::ShiftModifier);
  _redrawImagePanel();
}

void FcEditScenesDialog::selectAllSceneImages() {
  fcSelectAllPhotos(_selectedImageIds, _lastSelectedIndex, _sceneImages);
  _redrawImagePanel();
}

void FcEditScenesDialog::clearSceneImageSelection() {
  _selectedImageIds.clear();
  // The remembered position belongs to the selection just emptied, so the two are reset together.
  _lastSelectedIndex.reset();
  _redrawImagePanel();
}

// With photos 3, 5 and 8 selected, dragging 5 carries all three, while dragging 9 carries just 9.
std::vector<std::int64_t> FcEditScenesDialog::dragPayloadFor(const ImageModel& photo) const {
  if (!_selectedImageIds.empty() && _selectedImageIds.contains(photo.id)) return _selectedImageIds.values();
  return {photo.id};
}

// Brings the selection in line with what dragPayloadFor() returns: a drag that starts on an
// unselected photo makes it the whole selection, and one that starts inside the selection leaves
// it as it is.
void FcEditScenesDialog::onImageDragStarted(const ImageModel& photo) {
  if (_selectedImageIds.contains(photo.id)) return;
  _selectedImageIds.clear();
  _selectedImageIds.insert(photo.id);
  const auto found = std::find_if(_sceneImages.begin(), _sceneImages.end(), [&](const ImageModel& image) { return image.id == photo.id; });
  // Keeps the index that fits the new selection: the third photo gives 2, and a photo no longer in
  // the list gives no position.
  _lastSelectedIndex = found == _sceneImages.end() ? std::nullopt : std::optional<int>(static_cast<int>(found - _sceneImages.begin()));
  _redrawImagePanel();
}

std::vector<MenuEntry> FcEditScenesDialog::sceneImageMenuEntries() {
  const std::optional<std::int64_t> active = activeSceneId();
  if (!active || !_sceneRows) return {};
  QPointer<FcEditScenesDialog> self(this);
  // The submenu is built by a callback, possibly after the dialog's rows have changed, so it works
  // on a copy of the rows and of the active id from this moment.
  const std::vector<FcSceneClusterRow> rows = *_sceneRows;
  MenuSubItem moveTo{QStringLiteral("移动到"), {}, [self, rows, active] {
                       std::vector<MenuEntry> targets;
                       for (const FcSceneClusterRow& row : rows) {
                         if (row.scene.id == *active) continue;
                         const std::int64_t target = row.scene.id;
                         targets.push_back(MenuItem{fcSceneDisplayName(target, row.scene.name), {}, {}, false, [self, target] {
                                                      // The selected photos are read when the entry is
                                                      // chosen, not when the menu is built.
                                                      if (self) self->_spawn(self->moveImagesToScene(self->_selectedImageIds.values(), target));
                                                    }});
                       }
                       // With a single group there is no target, so a placeholder without an
                       // action stands in for an empty submenu.
                       if (targets.empty()) targets.push_back(MenuItem{QStringLiteral("无其他场景"), {}, {}, false, {}});
                       return targets;
                     }};
  std::vector<MenuEntry> entries;
  entries.push_back(std::move(moveTo));
  entries.push_back(MenuItem{QStringLiteral("复制到…"), {}, {}, false, [self] {
                               if (self) self->_spawn(self->showCopyToScenesDialog());
                             }});
  entries.push_back(MenuItem{QStringLiteral("删除"), {}, {}, false, [self] {
                               if (self) self->_spawn(self->showDeleteSceneImagesConfirm());
                             }});
  return entries;
}

// Used by both the drop hook and the photo menu. The source is whichever group is active when the
// move starts, and it is fixed before the first wait, so a later click on another group does not
// change it.
QCoro::Task<> FcEditScenesDialog::moveImagesToScene(std::vector<std::int64_t> imageIds, std::int64_t targetId) {
  const std::optional<std::int64_t> source = activeSceneId();
  if (!_sceneRows || imageIds.empty() || !source || *source == targetId) co_return;
  QPointer<FcEditScenesDialog> self(this);
  const auto repositories = _repositories;
  // The name is looked up before the wait, because the rows are replaced by the reload that
  // follows the move.
  const QString targetName = fcSceneNameIn(*_sceneRows, targetId);
  try {
    auto moving = repositories->scenes.moveImagesFromSceneToScene(imageIds, *source, targetId);
    co_await moving;
    auto finishing = _afterImageOps(false);
    const bool alive = co_await finishing;
    // False means that the dialog went away during the recount or the reload, so no member may be
    // touched any more.
    if (!alive) co_return;
    _showBar(InfoBarSeverity::Success, QStringLiteral("移动成功"),
             QStringLiteral("已将 %1 张照片移动到 ").arg(imageIds.size()) + targetName);
  } catch (const std::exception& error) {
    // The exception can arrive after the dialog has closed; the bar is reached through _context,
    // hence the check.
    if (self) _showBar(InfoBarSeverity::Error, QStringLiteral("错误"), QStringLiteral("移动失败: ") + formatUserError(error));
  }
}

// The number in the question is the selection's size when asking; the deletion reads the selection
// itself once confirmed.
QCoro::Task<> FcEditScenesDialog::showDeleteSceneImagesConfirm() {
  return _confirmThen(QStringLiteral("确认删除"), fcDeletePhotosConfirmText(static_cast<int>(_selectedImageIds.size())),
                      &FcEditScenesDialog::deleteSelectedSceneImages);
}

QCoro::Task<> FcEditScenesDialog::deleteSelectedSceneImages() {
  // Copied first, because _afterImageOps() clears the selection and the message at the end still
  // needs the count.
  const std::vector<std::int64_t> ids = _selectedImageIds.values();
  if (ids.empty()) co_return;
  QPointer<FcEditScenesDialog> self(this);
  const auto repositories = _repositories;
  try {
    // The links go before the photos, so if the second step fails there are photos without a
    // group, not links to photos that no longer exist. The call takes photo ids and no group, so
    // it is not limited to the active one.
    auto unlinking = repositories->scenes.deleteImageSceneLinks(ids);
    co_await unlinking;
    auto removing = repositories->images.deleteImages(ids);
    co_await removing;
    // True adds the event for deleted images, which moving and copying do not send.
    auto finishing = _afterImageOps(true);
    const bool alive = co_await finishing;
    if (!alive) co_return;
    _showBar(InfoBarSeverity::Success, QStringLiteral("删除成功"), QStringLiteral("已删除 %1 张照片").arg(ids.size()));
  } catch (const std::exception& error) {
    if (self) _showBar(InfoBarSeverity::Error, QStringLiteral("错误"), QStringLiteral("删除失败: ") + formatUserError(error));
  }
}

QCoro::Task<> FcEditScenesDialog::showCopyToScenesDialog() {
  const std::optional<std::int64_t> active = activeSceneId();
  if (!active || !_sceneRows) co_return;
  std::vector<FcSceneClusterRow> candidates;
  // The active group is left out of the choice, since the photos are already in it.
  std::copy_if(_sceneRows->begin(), _sceneRows->end(), std::back_inserter(candidates),
               [&](const FcSceneClusterRow& row) { return row.scene.id != *active; });
  if (candidates.empty()) {
    _showBar(InfoBarSeverity::Info, QStringLiteral("提示"), QStringLiteral("没有其他场景可复制"));
    co_return;
  }
  QPointer<FcEditScenesDialog> self(this);
  auto asking = FcCopyToScenesDialog::show(this, std::move(candidates));
  const std::optional<std::vector<std::int64_t>> targets = co_await asking;
  // No answer from the dialog ends here with nothing copied.
  if (!self || !targets) co_return;
  auto copying = copyImagesToScenes(*targets);
  co_await copying;
}

QCoro::Task<> FcEditScenesDialog::copyImagesToScenes(std::vector<std::int64_t> targetIds) {
  // Read after the target dialog has closed, so this is the selection at that moment; an empty
  // selection or an empty list of targets ends without a write.
  const std::vector<std::int64_t> ids = _selectedImageIds.values();
  if (ids.empty() || targetIds.empty()) co_return;
  QPointer<FcEditScenesDialog> self(this);
  const auto repositories = _repositories;
  try {
    auto copying = repositories->scenes.copyImagesToSceneClusters(ids, targetIds);
    co_await copying;
    auto finishing = _afterImageOps(false);
    const bool alive = co_await finishing;
    // The names below come from the rows as reloaded, so those are checked together with the
    // dialog.
    if (!alive || !_sceneRows) co_return;
    QStringList names;
    for (const std::int64_t target : targetIds) names.push_back(fcSceneNameIn(*_sceneRows, target));
    // Two photos copied to groups "A" and "B" are reported as "已将 2 张照片复制到：A、B". As in the move,
    // the names are appended after the number is filled in.
    _showBar(InfoBarSeverity::Success, QStringLiteral("复制成功"),
             QStringLiteral("已将 %1 张照片复制到：").arg(ids.size()) + joined(names));
  } catch (const std::exception& error) {
    if (self) _showBar(InfoBarSeverity::Error, QStringLiteral("错误"), formatUserError(error));
  }
}

// The common end of move, copy and delete. Exceptions are not caught here and reach the caller's
// handler, which shows them.
QCoro::Task<bool> FcEditScenesDialog::_afterImageOps(bool photosDeleted) {
  QPointer<FcEditScenesDialog> self(this);
  const auto repositories = _repositories;
  auto counting = repositories->projects.updateProjectStats(_projectId);
  // The recount finishes before anything is announced, so a listener that reads the project on the
  // event finds the new numbers.
  co_await counting;
  if (!self) co_return false;
  _announce(fc_events::kProjectUpdated);
  if (photosDeleted) _announce(fc_events::kImagesDeleted);
  // Sent for moves and copies as well as deletions.
  _announce(fc_events::kProjectCoverUpdated);
  auto reloading = _reloadAfterImageOps();
  co_await reloading;
  // Tested again because the dialog may also have closed during the reload, after the first check
  // had passed.
  co_return !self.isNull();
}

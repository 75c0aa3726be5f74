// The page follows its detail controller: every change rebuilds the top bar, the body and the preview's
// inputs from the controller's state.
#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>

#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/page/celebration/ogp_auto_best_merge_celebration.h"
#include "optimal_group_photo/page/detail/ogp_detail_strip_tiles.h"
#include "optimal_group_photo/page/detail/ogp_detail_tool_layers.h"
#include "optimal_group_photo/page/detail/ogp_detail_top_bar.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_page.h"
#include "optimal_group_photo/page/keys/ogp_detail_key_filter.h"
#include "optimal_group_photo/page/strip/ogp_photo_strip.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay.h"
#include "optimal_group_photo/tools/ogp_retouch_tool_panel.h"
#include "page/component/common/decoded_image_cache.h"
#include "service/ai_image/ai_inpaint_remote_config.h"

// Safe order for a new project row: the bar gets its name first, then the body follows. With no
// controller the bar keeps the last known name with both counts at 0, and the body falls back to
// loading.
void OgpProjectDetailPage::_sync() {
  // The project row as the controller last read it; the opened one while it has none.
  if (_controller) _project = _controller->project();
  const int photos = _controller ? static_cast<int>(_controller->images().size()) : 0;
  _topBar->setState({.projectName = _project.name,
                     .editedCount = _controller ? _controller->editedImageCount() : 0,
                     .photoCount = photos});
  _syncBody();
}

// Two layers decide what shows: _bodySwitch takes index 0 for loading and index 1 for everything
// else, with or without photos. Both paths end in _syncCelebration, which reads _bodyKind, so the
// kind has to be set before that call.
void OgpProjectDetailPage::_syncBody() {
  if (!_controller || _controller->isLoading()) {
    _bodyKind = Body::loading;
    _bodySwitch->setCurrentIndex(0);
    _syncCelebration();
    return;
  }
  const bool hasPhotos = !_controller->images().empty();
  _bodyKind = hasPhotos ? Body::photos : Body::empty;
  _bodySwitch->setCurrentIndex(1);
  for (QWidget* part : {_stripColumn, _stripLine, _toolLine, static_cast<QWidget*>(_toolPanel)}) {
    part->setVisible(hasPhotos);
  }
  if (hasPhotos) {
    _syncStrip();
    _syncToolPanel();
    _syncPreview();
  } else {
    // Putting the recorded state back to ring also means that a later faces failure is logged
    // again.
    _previewState = PreviewState::ring;
    _previewSwitch->setCurrentWidget(_pickHolder);
  }
  _syncCelebration();
}

void OgpProjectDetailPage::_syncStrip() {
  // Most changes leave the tiles as they are; a changed list is replaced as a whole, keeping the user's
  // place in it.
  std::vector<OgpStripTile> tiles = ogpDetailStripTiles(*_controller);
  if (tiles != _strip->stripModel().tiles()) {
    // Read before setTiles and put back after it. The scroll bar keeps the value within its range,
    // so a list that became shorter shows its end.
    const int scrolled = _strip->verticalScrollBar()->value();
    _strip->setTiles(std::move(tiles));
    _strip->verticalScrollBar()->setValue(scrolled);
  }
  // Invisible while the celebration's thumbnails fly out of it.
  auto* fade = static_cast<QGraphicsOpacityEffect*>(_strip->graphicsEffect());
  // Both conditions count: the strip stays visible between the controller asking for the
  // celebration and the celebration reporting that it has measured its boxes.
  const bool hidden = _controller->showMergeCelebration() && _celebrationFlying;
  fade->setOpacity(hidden ? 0.0 : 1.0);
  // The effect is on only while it hides the strip, so ordinary painting does not go through it.
  fade->setEnabled(hidden);
}

void OgpProjectDetailPage::_syncToolPanel() {
  // An answer supplied by the page's dependencies wins over the remote configuration. It is asked
  // again on each sync, so a changed answer reaches the panel with the next one.
  const bool aiOffered =
      _deps.aiInpaintOffered ? _deps.aiInpaintOffered() : AiInpaintRemoteConfig::instance().aiInpaintEnabled();
  // A guarded pointer, so a tool picked after the controller is gone does nothing.
  QPointer<OgpProjectDetailController> controller = _controller;
  _toolPanel->setInputs({.tool = _controller->retouchTool(),
                         .onSelect =
                             [controller](OgpRetouchTool tool) {
                               if (controller) controller->setRetouchTool(tool);
                             },
                         .aiInpaintOffered = aiOffered});
}

// Records the state and brings its widget to the front. The message is used only for failed and
// notClustered; ring and pane ignore it.
void OgpProjectDetailPage::_showPreviewState(PreviewState state, const QString& message) {
  _previewState = state;
  switch (state) {
    case PreviewState::ring:
      _previewSwitch->setCurrentWidget(_previewRing->parentWidget());
      break;
    case PreviewState::failed:
    case PreviewState::notClustered:
      _previewMessage->setText(message);
      _previewSwitch->setCurrentWidget(_previewMessage);
      break;
    case PreviewState::pane:
      // Focus moves only when the pane replaces another widget. This runs on every sync, and
      // taking focus each time would pull it away from whatever the user is working in.
      if (_previewSwitch->currentWidget() != _previewPane) {
        _previewSwitch->setCurrentWidget(_previewPane);
        _previewPane->setFocus(Qt::OtherFocusReason);  // the preview takes the keys when it shows
      }
      break;
  }
}

// Passes the photo through its checks in order: something selected, faces loaded, project
// clustered. Only then is the pane filled and shown. The tool layers' callback also lands here
// directly, which is why the body kind is checked again.
void OgpProjectDetailPage::_syncPreview() {
  if (!_controller || _bodyKind != Body::photos) return;
  const std::optional<OgpImageModel> photo = _controller->selectedImage();
  if (!photo) {
    _showPreviewState(PreviewState::ring);
    return;
  }
  const OgpFacesDisplay faces = _faces.display(*_controller, photo->id);
  if (faces.kind == OgpFacesDisplay::Kind::pending) {
    _showPreviewState(PreviewState::ring);
    return;
  }
  if (faces.kind == OgpFacesDisplay::Kind::failed) {
    // _previewState still holds the previous state here, so an error that persists over many syncs
    // is logged once. The check has to stay before _showPreviewState.
    if (_previewState != PreviewState::failed) qDebug().noquote() << "OGP detail faces future error: " + faces.error;
    _showPreviewState(PreviewState::failed, QStringLiteral("人脸数据加载失败"));
    return;
  }
  if (!_controller->project().isClustered) {
    _showPreviewState(PreviewState::notClustered, QStringLiteral("正在按人脸整理照片，请稍后再打开本页"));
    return;
  }
  // Started without waiting for it: a QCoro task runs as soon as it is called and is not cancelled
  // when the returned object goes away.
  QCoro::Task<> strokes = _controller->ensureCloneStampStrokesLoaded(photo->id);
  Q_UNUSED(strokes);
  // The pane gets its inputs before it is brought to the front, so it does not first appear with
  // those of an earlier photo.
  _syncPane(*photo, faces.faces);
  _showPreviewState(PreviewState::pane);
}

// Without a key filter both held keys read as not held.
OgpDetailPaneState OgpProjectDetailPage::_paneState() const {
  return {.issueHighlight = _issueMarkHighlight,
          .celebrationFlying = _celebrationFlying,
          .compareHeld = _keys && _keys->compareHeld(),
          .spaceHeld = _keys && _keys->spacePanHeld(),
          .pickSourceOnNextClick = _toolLayers->pickSourceOnNextClick()};
}

void OgpProjectDetailPage::_syncPane(const OgpImageModel& photo, const std::vector<OgpFaceModel>& faces) {
  const QString displayPath = _controller->fusedPreviewStateFor(photo).displayPath;
  // A new photo, preview file or tool may end comparing or panning before the inputs are read.
  if (_keys) _keys->inputsChanged(photo.id, displayPath, _controller->retouchTool());
  // Taken once, after inputsChanged, so the tool layers and the preview work from the same flags.
  // The layers are synced before the preview because the preview's inputs include their widgets.
  const OgpDetailPaneState state = _paneState();
  _toolLayers->sync(*_controller, photo, *_preview, state, [self = QPointer<OgpProjectDetailPage>(this)] {
    if (self) self->_syncPreview();
  });
  _preview->setInputs(
      ogpDetailPreviewInputs(*_controller, photo, faces, state, _paneHandlers(), _toolLayers->widgets()));
}

void OgpProjectDetailPage::_syncCelebration() {
  const OgpProjectDetailController* controller = _controller.data();
  // The celebration needs one thumbnail per photo: with 10 photos and 9 paths it does not start,
  // and one already running is removed.
  const bool wanted = controller != nullptr && _bodyKind == Body::photos && controller->showMergeCelebration() &&
                      controller->mergeCelebrationThumbPaths().size() == static_cast<qsizetype>(controller->images().size()) &&
                      controller->mergeCelebrationImageId().has_value();
  if (!wanted) {
    _celebrationFlying = false;
    // Deleted later: the celebration's own finished callback may be what got here.
    if (_celebration) _celebration->deleteLater();
    _celebration = nullptr;
    return;
  }
  // Syncs that arrive while it runs, such as the one from onMeasured, must not start it again.
  if (_celebration) return;
  const QPointer<OgpProjectDetailPage> self(this);
  OgpCelebrationInputs inputs;
  // Both boxes are worked out against _bodyStack, which is also the celebration's parent. They
  // come back empty once the page is gone.
  inputs.layout.previewBox = [self]() -> std::optional<QRectF> {
    return self ? ogpWidgetBoxIn(self->_previewArea, self->_bodyStack) : std::nullopt;
  };
  inputs.layout.thumbBox = [self](int index) -> std::optional<QRectF> {
    return self ? ogpViewportBoxIn(self->_strip, self->_strip->thumbRect(index), self->_bodyStack) : std::nullopt;
  };
  inputs.thumbPaths = controller->mergeCelebrationThumbPaths();
  inputs.projectFolder = controller->project().path;
  inputs.baseImageId = *controller->mergeCelebrationImageId();
  // From here the flag is set, and the sync that follows makes the strip invisible.
  inputs.onMeasured = [self] {
    if (!self) return;
    self->_celebrationFlying = true;
    self->_sync();
  };
  // The strip is made visible again before the controller is told to dismiss the celebration. The
  // controller is checked after the sync, at the moment it is used.
  inputs.onFinished = [self] {
    if (!self) return;
    self->_celebrationFlying = false;
    self->_sync();
    if (self->_controller) self->_controller->dismissMergeCelebration();
  };
  _celebration = new OgpAutoBestMergeCelebration(std::move(inputs), {.clock = _deps.clock, .afterFrame = {}, .images = _deps.images.get()},
                                                 _bodyStack);
  _celebration->setGeometry(_bodyStack->rect());
  // A child added to a parent that is already showing stays hidden until it is shown itself.
  _celebration->show();
  _celebration->raise();
}

// The photo preview of the best-group detail page: the toolbar band over a zoomable viewport whose content
// is a stack of layers in preview content units (the photo, the fused preview, the retouch strokes, the
// defect veil, the face frames, the star badge and one target per face), with hints over the photo. New
// inputs update the existing widgets, so decodes and animations survive them.
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/preview/ogp_closed_eye_dim_painter.h"
#include "optimal_group_photo/preview/ogp_face_box_painter.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay_inputs.h"
#include "optimal_group_photo/preview/ogp_preview_rasters.h"
#include "page/component/common/zoomable_viewport_transform.h"

class AddFaceRegionOverlay;
class OgpCloneStampOverlay;
class OgpContentPaintLayer;
class OgpContentStack;
class OgpFaceContextMenuTarget;
class OgpFileFadeIn;
class OgpIssueHighlightAnimator;
class OgpOverlayToolbar;
class OgpSpaceKeyWatcher;
class QLabel;
class ZoomableViewport;

// Widgets are built once and kept. The _sync methods then push _in, the view scale, the hover and
// the animator's progress into them, so a state change takes effect only when the matching _sync
// method runs again. Layers and targets share the units of previewContentSize(), and the viewport
// applies the zoom on top.
class APP_EXPORT OgpImageFaceOverlay : public QWidget {
  Q_OBJECT

 public:
  explicit OgpImageFaceOverlay(OgpPackedFileLoader loader = ogpEnginePackedFileLoader(), QWidget* parent = nullptr);
  ~OgpImageFaceOverlay() override;

  void setInputs(OgpImageFaceOverlayInputs inputs);
  const OgpImageFaceOverlayInputs& inputs() const { return _in; }

  // Derived modes.
  bool faceInteractionEnabled() const { return _in.tool == OgpRetouchTool::select; }
  bool spacePanKeyHeld() const;
  // A count of 0 while the highlight is on brings up the no-defect hint instead of leaving the
  // photo without any reaction.
  int issueHighlightFaceCount() const;
  // Layer sizes, face rectangles, the stroke canvas and the add-face conversion all use this one
  // size. A caller that mixed in logical or file pixels would shift frames against the photo.
  QSizeF previewContentSize() const;

  // State and pieces, for the page's keyboard handling, tests and screenshots.
  double viewScale() const { return _viewScale; }
  std::optional<std::int64_t> hoveredFaceId() const { return _hoveredFaceId; }
  bool showFaceBoxes() const { return _showFaceBoxes; }
  bool addFaceMode() const { return _addFaceMode; }
  bool compareHeld() const { return _compareHeld; }
  bool spacePanDragging() const { return _spacePanDragging; }
  const OgpFaceBoxPainter& faceBoxPainter() const { return _boxPainter; }
  const OgpClosedEyeDimOverlayPainter& dimPainter() const { return _dimPainter; }
  OgpOverlayToolbar* toolbar() const { return _toolbar; }
  ZoomableViewport* viewport() const { return _viewport; }
  OgpContentStack* contentStack() const { return _content; }
  OgpPreviewRasters& rasters() const { return *_rasters; }
  OgpIssueHighlightAnimator& animator() const { return *_animator; }
  OgpFileFadeIn* photoLayer() const { return _photoLayer; }
  QWidget* previewLayer() const { return _previewLayer; }
  OgpFileFadeIn* previewFileLayer() const { return _previewFile; }
  OgpContentPaintLayer* memoryPreviewLayer() const { return _memoryLayer; }
  OgpCloneStampOverlay* cloneStampOverlay() const { return _cloneStamp; }
  // Entry i belongs to entry i of the input faces. Targets are reused for other faces on the next
  // sync, so don't keep a pointer as a handle to a certain face.
  const std::vector<OgpFaceContextMenuTarget*>& faceTargets() const { return _targets; }
  AddFaceRegionOverlay* addFaceOverlay() const { return _addFaceOverlay; }
  QLabel* noIssueHint() const { return _noIssueHint; }
  QLabel* spacePanHint() const { return _spacePanHint; }
  QLabel* highlightOffHint() const { return _highlightOffHint; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Assembly (overlay file).
  void _buildToolbar();
  void _buildPhotoArea();
  void _rebuild();
  void _syncToolbar();
  void _syncViewport();
  void _onSpaceKey();
  void _onViewportScale(double scale);
  void _onViewportTransformChanged(const ZoomableViewportTransform& transform);
  void _setCompareHold(bool held);
  QCoro::Task<> _onIssueHighlightSwitch(bool on);
  // Content layers (content file).
  void _buildContent();
  void _syncContent();
  void _syncPreviewLayer();
  void _syncRetouchLayer();
  // Decides, together with compareHold, whether the stroke layer is visible at all. Whether it
  // takes the pointer is a separate choice made in _syncRetouchLayer.
  bool _needRetouchComposite() const;
  void _syncFacePainters();
  void _syncFaceTargets();
  void _emitFaceFlyoutAnchor(const OgpFaceModel& face, const QRectF& frame);
  // Hints and add-face mode (photo area file).
  void _layoutPhotoArea();
  void _putAwayToolLayersExcept(const std::vector<QPointer<QWidget>>& taken);
  void _syncHints();
  void _enterAddFaceMode();
  void _exitAddFaceMode();
  QCoro::Task<> _onAddFaceRegionConfirmed(QRectF contentRect);

  OgpImageFaceOverlayInputs _in;
  // Guarded pointers, since the layers come from the page: one deleted there reads as null here
  // and is skipped.
  std::vector<QPointer<QWidget>> _takenToolLayers;  // the tool layers laid over the photo area now
  bool _hasInputs = false;
  std::unique_ptr<OgpPreviewRasters> _rasters;
  std::unique_ptr<OgpIssueHighlightAnimator> _animator;
  std::unique_ptr<OgpSpaceKeyWatcher> _spaceKeys;

  double _viewScale = 1;
  // While this is empty the no-defect hint stays hidden, as its place over the photo can't be
  // worked out.
  std::optional<ZoomableViewportTransform> _viewportTransform;
  // Holds a face id rather than an index, so that it still names the same face after the list is
  // reordered.
  std::optional<std::int64_t> _hoveredFaceId;
  // The content layers hide on compareHold from the inputs, not on this flag.
  bool _compareHeld = false;
  bool _showFaceBoxes = true;
  // The drawing overlay also needs the select tool and a visible photo, so this can be true with
  // nothing on screen.
  bool _addFaceMode = false;
  // Changes only under a tool other than select; pans made with the select tool are ignored.
  bool _spacePanDragging = false;
  std::uint64_t _highlightRequest = 0;
  // The animator's visualActive() as the last _syncFaceTargets saw it, which is the value the
  // corner badges were decided with.
  bool _targetsSawHighlight = false;

  // The painters as last synced. The next sync compares its new painter with these to decide
  // whether the layer needs a new paint function.
  OgpFaceBoxPainter _boxPainter;
  OgpClosedEyeDimOverlayPainter _dimPainter;

  OgpOverlayToolbar* _toolbar = nullptr;
  QWidget* _photoArea = nullptr;
  ZoomableViewport* _viewport = nullptr;
  OgpContentStack* _content = nullptr;
  OgpFileFadeIn* _photoLayer = nullptr;
  QWidget* _previewLayer = nullptr;
  OgpContentPaintLayer* _memoryLayer = nullptr;
  OgpFileFadeIn* _previewFile = nullptr;
  OgpCloneStampOverlay* _cloneStamp = nullptr;
  OgpContentPaintLayer* _dimLayer = nullptr;
  OgpContentPaintLayer* _boxLayer = nullptr;
  OgpContentPaintLayer* _starLayer = nullptr;
  // Kept as long as the face list by _syncFaceTargets, which deletes the surplus from the back.
  std::vector<OgpFaceContextMenuTarget*> _targets;
  AddFaceRegionOverlay* _addFaceOverlay = nullptr;
  QLabel* _noIssueHint = nullptr;
  QLabel* _spacePanHint = nullptr;
  QLabel* _highlightOffHint = nullptr;
};

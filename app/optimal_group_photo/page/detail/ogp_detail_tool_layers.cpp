/*
 * Creates the four retouch tool widgets once and refills them on each sync. A sync runs from the
 * options bar through the AI panel to the two selection layers, reading the controller and the
 * preview's viewport afresh. User input travels back through callbacks that check a guarded
 * pointer before they reach the controller. The one piece of tool state kept here is the switch
 * for picking the clone source.
 */
#include "optimal_group_photo/page/detail/ogp_detail_tool_layers.h"

#include <QWheelEvent>

#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay.h"
#include "optimal_group_photo/tools/ogp_ai_inpaint_overlay.h"
#include "optimal_group_photo/tools/ogp_ai_inpaint_panel.h"
#include "optimal_group_photo/tools/ogp_clone_options_bar.h"
#include "optimal_group_photo/tools/ogp_eraser_protection_overlay.h"
#include "page/component/common/zoomable_viewport.h"

namespace {

// The explicit hide matters: Qt shows a child together with its parent unless the child was hidden
// itself.
template <class T>
T* hiddenChild(QWidget& owner) {
  auto* widget = new T(&owner);
  widget->hide();
  return widget;
}

}  // namespace

// This object and the widgets are children of the owner. The widgets are held by QPointer, since
// another parent may take them in and delete them; the pointer then reads null.
OgpDetailToolLayers::OgpDetailToolLayers(QWidget& owner, OgpAiInpaintPanelServices aiServices)
    : QObject(&owner),
      _aiServices(std::move(aiServices)),
      _optionsBar(hiddenChild<OgpCloneOptionsBar>(owner)),
      _aiPanel(hiddenChild<OgpAiInpaintPanel>(owner)),
      _aiOverlay(hiddenChild<OgpAiInpaintOverlay>(owner)),
      _eraserOverlay(hiddenChild<OgpEraserProtectionOverlay>(owner)) {}

OgpDetailToolWidgets OgpDetailToolLayers::widgets() const {
  return {_optionsBar.data(), _aiPanel.data(), _aiOverlay.data(), _eraserOverlay.data()};
}

void OgpDetailToolLayers::sync(OgpProjectDetailController& controller, const OgpImageModel& photo,
                               const OgpImageFaceOverlay& preview, const OgpDetailPaneState& state,
                               std::function<void()> onPickSourceChanged) {
  _syncOptionsBar(controller, photo, std::move(onPickSourceChanged));
  // The panel is refreshed just while its tool is current; under other tools it keeps the inputs
  // it last got.
  if (_aiPanel && controller.retouchTool() == OgpRetouchTool::aiInpaint) {
    _aiPanel->setInputs(ogpAiInpaintPanelInputsFor(controller, _aiServices));
  }
  _syncSelectionLayers(controller, photo, preview, state);
}

void OgpDetailToolLayers::_syncOptionsBar(OgpProjectDetailController& controller, const OgpImageModel& photo,
                                          std::function<void()> onPickSourceChanged) {
  if (!_optionsBar) return;
  // Leaving the clone stamp drops a pending source pick, so it is not still armed when the user
  // returns to the tool.
  if (controller.retouchTool() != OgpRetouchTool::cloneStamp) _pickSource = false;
  QPointer<OgpProjectDetailController> guarded(&controller);
  // Each setter stores its value as it comes and lets the page redraw; the picker keeps the ranges.
  const auto store = [guarded](auto apply) {
    return [guarded, apply](double value) {
      if (!guarded) return;
      // All three values are read when the picker moves, not when the bar was filled, so changing
      // one does not bring back old values of the others. With ratio 0.05, opacity 1 and hardness
      // 0.5, moving opacity to 0.4 calls setBrush(0.05, 0.4, 0.5).
      double ratio = guarded->cloneBrushRadiusRatio();
      double opacity = guarded->brushOpacity();
      double hardness = guarded->brushHardness();
      apply(ratio, opacity, hardness, value);
      guarded->setBrush(ratio, opacity, hardness);
    };
  };
  OgpCloneOptionsBarInputs in;
  in.brush.radiusRatio = controller.cloneBrushRadiusRatio();
  in.brush.hardness = controller.brushHardness();
  in.brush.opacity = controller.brushOpacity();
  in.brush.previewShortSide = controller.previewShortSidePxFor(photo);
  in.brush.onRadiusRatioChanged = store([](double& ratio, double&, double&, double value) { ratio = value; });
  in.brush.onOpacityChanged = store([](double&, double& opacity, double&, double value) { opacity = value; });
  in.brush.onHardnessChanged = store([](double&, double&, double& hardness, double value) { hardness = value; });
  in.cloneStamp = controller.retouchTool() == OgpRetouchTool::cloneStamp;
  in.pickSourceOnNextClick = _pickSource;
  // The flag is stored before the page is told, so a page that reads pickSourceOnNextClick() in
  // its callback sees the new value.
  in.onPickSourceChanged = [this, self = QPointer<OgpDetailToolLayers>(this), onPickSourceChanged](bool on) {
    if (!self) return;
    _pickSource = on;
    if (onPickSourceChanged) onPickSourceChanged();
  };
  _optionsBar->setInputs(std::move(in));
}

// Both layers get the same content size and viewport transform, so they line up with the photo as
// it is zoomed and panned. The preview must have a viewport, which is read without a check.
void OgpDetailToolLayers::_syncSelectionLayers(OgpProjectDetailController& controller, const OgpImageModel& photo,
                                               const OgpImageFaceOverlay& preview, const OgpDetailPaneState& state) {
  const QSizeF content = controller.previewContentSizeFor(photo);
  const int width = static_cast<int>(content.width());
  const int height = static_cast<int>(content.height());
  const std::optional<ZoomableViewportTransform> transform = preview.viewport()->transform();
  QPointer<ZoomableViewport> viewport = preview.viewport();
  // Passes the wheel event on to the viewport beneath the layer, at once and without taking
  // ownership of it.
  const auto wheel = [viewport](QWheelEvent* event) {
    if (viewport) QCoreApplication::sendEvent(viewport, event);
  };
  QPointer<OgpProjectDetailController> guarded(&controller);
  if (_aiOverlay) {
    OgpAiInpaintOverlayInputs in;
    in.width = width;
    in.height = height;
    in.viewportTransform = transform;
    in.selection = controller.aiInpaintSelectionForCurrentImage();
    // The stored selection is handed over under any tool, but it can be changed just while the AI
    // tool is current; otherwise the callback stays empty.
    if (controller.retouchTool() == OgpRetouchTool::aiInpaint) {
      in.onSelection = [guarded](std::optional<OgpEdgeRect> rect) {
        if (guarded) guarded->setAiInpaintSelection(rect);
      };
    }
    in.running = controller.isAiInpaintRunning();
    // Holding space or a running repaint turns the layer's input off.
    in.enabled = !state.spaceHeld && !in.running;
    in.onWheel = wheel;
    _aiOverlay->setInputs(std::move(in));
  }
  if (_eraserOverlay) {
    const bool eraser = controller.retouchTool() == OgpRetouchTool::eraser;
    OgpEraserProtectionOverlayInputs in;
    in.width = width;
    in.height = height;
    in.viewportTransform = transform;
    in.shape = controller.eraserProtectionShape();
    in.regions = controller.eraserProtectionRegionsFor(photo.id);
    if (eraser) {
      in.onShape = [guarded](std::optional<OgpEraserProtectionShape> shape) {
        if (guarded) guarded->setEraserProtectionShape(shape);
      };
      in.onAddRegion = [guarded](OgpEraserProtectionShape shape, QRectF rect) {
        if (guarded) guarded->addEraserProtectionRegion(shape, rect);
      };
      // The photo's id is bound, so a removal applies to the photo whose regions were shown, even
      // if the selection has moved on.
      in.onRemoveRegion = [guarded, id = photo.id](std::int64_t regionId) {
        if (guarded) guarded->removeEraserProtectionRegion(id, regionId);
      };
    }
    // Drawing needs a chosen shape, and stops while space or the comparison is held.
    in.drawingEnabled = in.shape.has_value() && !state.spaceHeld && !state.compareHeld;
    in.onWheel = wheel;
    _eraserOverlay->setInputs(std::move(in));
  }
}

/*
 * Gathers what the preview pane needs for one photo into a single value, built anew on each call.
 * The public function runs four fill steps in a fixed order (photo, faces, brush, actions) and
 * then adds the page's own flags. The action step depends on the tool that the brush step has
 * stored, so those two cannot be swapped. Values are read at call time, while the callbacks hold
 * the controller through a guarded pointer or reuse the page's handlers, and an action that is not
 * offered leaves its callback empty.
 */
#include "optimal_group_photo/page/detail/ogp_detail_preview_inputs.h"

#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/page/actions/ogp_detail_pane_actions.h"

namespace {

// A baked image counts as well as an edit, so a photo with no current edit but with a baked image
// can still be restored.
bool canRestoreToOriginal(const OgpProjectDetailController& controller, std::int64_t imageId) {
  return controller.imageIsEdited(imageId) || controller.hasBakedImage(imageId);
}

// Runs a controller task that nobody waits for, while the controller is there.
template <class Run>
std::function<void()> startOn(OgpProjectDetailController& controller, Run run) {
  // QPointer turns null when the controller is destroyed, so a callback that outlives it does
  // nothing.
  QPointer<OgpProjectDetailController> guarded(&controller);
  return [guarded, run] {
    if (!guarded) return;
    // A QCoro task starts running when it is called, and dropping the returned object does not
    // cancel it.
    QCoro::Task<> task = run(*guarded);
    Q_UNUSED(task);
  };
}

void fillPhoto(OgpImageFaceOverlayInputs& in, OgpProjectDetailController& controller, const OgpImageModel& photo) {
  in.image = photo;
  in.workBasePath = controller.workBasePathFor(photo);
  // (height, width); the controller answers 800 × 600 for a photo whose working size is not known yet.
  const auto [height, width] = controller.logicalSizeFor(photo);
  // The cast cuts off the fraction: a width of 799.6 becomes 799.
  in.logicalWidth = static_cast<int>(width);
  in.logicalHeight = static_cast<int>(height);
  const OgpFusedPreviewState preview = controller.fusedPreviewStateFor(photo);
  in.previewEpoch = preview.epoch;
  in.displayPath = preview.displayPath;
  in.previewPacked = preview.rgba;
}

void fillFaces(OgpImageFaceOverlayInputs& in, const OgpProjectDetailController& controller,
               const std::vector<OgpFaceModel>& faces) {
  // The faces are copied once into a shared, constant snapshot. Copies of the inputs then share
  // it, and later changes to the caller's vector do not reach it.
  in.faces = std::make_shared<const std::vector<OgpFaceModel>>(faces);
  QSet<std::int64_t> replaced;
  for (const OgpFaceModel& face : faces) {
    if (controller.hasReplacementForFace(face.id)) replaced.insert(face.id);
  }
  in.replacedFaceIds = std::make_shared<const QSet<std::int64_t>>(std::move(replaced));
}

void fillBrush(OgpImageFaceOverlayInputs& in, OgpProjectDetailController& controller, const OgpImageModel& photo) {
  // Set before the actions are filled, because the offered actions, the options bar and the eraser
  // layer are all chosen from this field.
  in.tool = controller.retouchTool();
  in.retouchToolActive = ogpIsBrushTool(in.tool);
  in.brushRadiusPx = controller.cloneStampBrushRadiusFor(photo);
  in.brushHardness = controller.brushHardness();
  in.brushOpacity = controller.brushOpacity();
  in.cloneSource = controller.cloneStampSource();
  in.strokes = std::make_shared<const std::vector<OgpRetouchStroke>>(controller.cloneStampStrokesFor(photo.id));
  in.nextStrokeCommitSeq = controller.nextStrokeCommitSeq(photo.id);
  in.eraserProtectionShape = controller.eraserProtectionShape();
  in.eraserProtectionRegions = controller.eraserProtectionRegionsFor(photo.id);
  QPointer<OgpProjectDetailController> guarded(&controller);
  in.onSetCloneSource = [guarded](QPointF source) {
    if (guarded) guarded->setCloneStampSource(source);
  };
  // The stroke is taken by value, so it lives in the coroutine's frame and can be moved on into
  // the commit.
  in.onCommitStroke = [guarded](OgpRetouchStroke stroke) -> QCoro::Task<> {
    if (guarded) co_await guarded->commitCloneStampStroke(std::move(stroke));
  };
  in.onUndo = startOn(controller, [](OgpProjectDetailController& c) { return c.undo(); });
  in.onRedo = startOn(controller, [](OgpProjectDetailController& c) { return c.redo(); });
  in.canUndo = controller.canUndo();
  in.canRedo = controller.canRedo();
}

// Expects the tool to be filled in already. It works out the edit, bake and add-face states first,
// hands them to ogpPaneActions, and copies over just the handlers that the answer allows.
void fillActions(OgpImageFaceOverlayInputs& in, const OgpProjectDetailController& controller,
                 const OgpImageModel& photo, const OgpDetailPaneHandlers& handlers, const OgpDetailToolWidgets& tools) {
  const bool edited = controller.imageIsEdited(photo.id);
  in.canRestoreToOriginal = canRestoreToOriginal(controller, photo.id);
  in.baking = controller.isBaking();
  // Baking needs a current edit and no bake in progress. A photo that is baked but not edited
  // since can be restored, yet not baked again.
  in.canBake = edited && !in.baking;
  in.addingFaces = controller.isAddingFaces();
  const OgpPaneActions offered = ogpPaneActions({.addingFaces = in.addingFaces,
                                                 .canRestoreToOriginal = in.canRestoreToOriginal,
                                                 .imageEdited = edited,
                                                 .baking = in.baking,
                                                 .hasBrushOptions = ogpIsBrushTool(in.tool),
                                                 .tool = in.tool});
  const std::int64_t id = photo.id;
  in.onIssueHighlightChanged = handlers.onIssueHighlightChanged;
  in.onFaceTap = handlers.onFaceTap;
  if (offered.deleteFace) in.onDeleteFace = handlers.onDeleteFace;
  if (offered.restoreFace) in.onRestoreFace = handlers.onRestoreFace;
  // The photo's id is bound here, so the action stays with this photo even if the selection
  // changes before it runs.
  if (offered.restoreAll) in.onRestoreAll = [restore = handlers.onRestoreAll, id] { restore(id); };
  if (offered.bake) in.onBake = [bake = handlers.onBake, id] { bake(id); };
  if (offered.addFacesInRegion) {
    in.onAddFaceInRegion = [add = handlers.onAddFaceInRegion, id](QRectF rect) { return add(id, rect); };
  }
  // Comparing has its own condition, wider than restoring, and is not part of the offered actions.
  if (ogpDetailCanCompareOriginal(controller, id)) in.onCompareHoldChanged = handlers.onCompareHoldChanged;
  if (offered.brushOptions) in.cloneOptionsBar = tools.cloneOptionsBar;
  if (offered.aiInpaint) {
    in.aiInpaintPanel = tools.aiInpaintPanel;
    in.aiInpaintOverlay = tools.aiInpaintOverlay;
  }
  if (in.tool == OgpRetouchTool::eraser) in.eraserProtectionOverlay = tools.eraserProtectionOverlay;
}

}  // namespace

bool ogpIsBrushTool(OgpRetouchTool tool) {
  return tool == OgpRetouchTool::cloneStamp || tool == OgpRetouchTool::eraser || tool == OgpRetouchTool::blur;
}

// Retouch strokes alone are enough: a photo with one stroke, no edit and no baked image can be
// compared but not restored.
bool ogpDetailCanCompareOriginal(const OgpProjectDetailController& controller, std::int64_t imageId) {
  return canRestoreToOriginal(controller, imageId) || controller.imageIsEdited(imageId) ||
         !controller.cloneStampStrokesFor(imageId).empty();
}

OgpImageFaceOverlayInputs ogpDetailPreviewInputs(OgpProjectDetailController& controller, const OgpImageModel& photo,
                                                 const std::vector<OgpFaceModel>& faces,
                                                 const OgpDetailPaneState& state,
                                                 const OgpDetailPaneHandlers& handlers,
                                                 const OgpDetailToolWidgets& tools) {
  // Fields that no step sets keep their defaults, which is how an action that is not offered stays
  // absent.
  OgpImageFaceOverlayInputs in;
  fillPhoto(in, controller, photo);
  fillFaces(in, controller, faces);
  fillBrush(in, controller, photo);
  fillActions(in, controller, photo, handlers, tools);
  in.issueHighlight = state.issueHighlight;
  // The photo is hidden just while both hold: the page reports the celebration as flying and the
  // controller still shows it.
  in.hidePhoto = state.celebrationFlying && controller.showMergeCelebration();
  in.compareHold = state.compareHeld;
  in.spaceHeld = state.spaceHeld;
  in.pickSourceOnNextClick = state.pickSourceOnNextClick;
  return in;
}

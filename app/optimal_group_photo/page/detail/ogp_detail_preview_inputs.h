// The preview pane's inputs for the current photo, read from the detail controller: its files and size,
// the fused preview, the faces with their replacements, the edit and history state, the tool with its
// brush and strokes, and the page's actions, each absent while it cannot run.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay_inputs.h"

// What the page keeps itself and hands the pane.
struct OgpDetailPaneState {
  bool issueHighlight = false;
  bool celebrationFlying = false;  // the merge celebration has measured and flies over the page
  bool compareHeld = false;
  bool spaceHeld = false;
  bool pickSourceOnNextClick = false;
};

// The page's handlers behind the pane's actions.
struct OgpDetailPaneHandlers {
  std::function<QCoro::Task<bool>(bool on)> onIssueHighlightChanged;
  std::function<void(const OgpFaceModel&, QPointF anchor)> onFaceTap;
  std::function<void(const OgpFaceModel&)> onDeleteFace;
  std::function<void(const OgpFaceModel&)> onRestoreFace;
  std::function<void(std::int64_t imageId)> onRestoreAll;
  std::function<void(std::int64_t imageId)> onBake;
  std::function<QCoro::Task<>(std::int64_t imageId, QRectF imagePixels)> onAddFaceInRegion;
  std::function<void(bool held)> onCompareHoldChanged;
};

// The tool widgets the page owns and lends the pane.
struct OgpDetailToolWidgets {
  QPointer<QWidget> cloneOptionsBar;
  QPointer<QWidget> aiInpaintPanel;
  QPointer<QWidget> aiInpaintOverlay;
  QPointer<QWidget> eraserProtectionOverlay;
};

// True for the tools that paint with a brush: clone stamp, eraser and blur.
APP_EXPORT bool ogpIsBrushTool(OgpRetouchTool tool);
// The photo is edited, restorable to its original or carries retouch strokes.
APP_EXPORT bool ogpDetailCanCompareOriginal(const OgpProjectDetailController& controller, std::int64_t imageId);

APP_EXPORT OgpImageFaceOverlayInputs ogpDetailPreviewInputs(OgpProjectDetailController& controller,
                                                            const OgpImageModel& photo,
                                                            const std::vector<OgpFaceModel>& faces,
                                                            const OgpDetailPaneState& state,
                                                            const OgpDetailPaneHandlers& handlers,
                                                            const OgpDetailToolWidgets& tools);

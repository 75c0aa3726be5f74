// Everything the detail page hands the photo preview: the photo and its files, its faces and their
// replacements, the fused preview, the edit and compare state, the active tool with its brush, and the
// page's actions. Absent actions hide or disable their controls.
#pragma once

#include <QByteArray>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/data/ogp_image_model.h"
#include "optimal_group_photo/preview/ogp_face_painter_inputs.h"
#include "optimal_group_photo/preview/ogp_preview_decode_inputs.h"

struct OgpImageFaceOverlayInputs {
  OgpImageModel image;
  QString workBasePath;
  int logicalWidth = 800;
  int logicalHeight = 600;
  OgpFaceList faces;
  OgpFaceIdSet replacedFaceIds;
  std::int64_t nextStrokeCommitSeq = 1;
  std::int64_t previewEpoch = 0;
  QString displayPath;
  std::optional<QByteArray> previewPacked;
  bool compareHold = false;
  std::function<void(bool)> onCompareHoldChanged;  // none: nothing to compare
  std::function<void()> onRestoreAll;
  bool canRestoreToOriginal = false;
  bool canBake = false;
  std::function<void()> onBake;
  bool baking = false;
  std::function<void(const OgpFaceModel&, QPointF anchor)> onFaceTap;
  std::function<void(const OgpFaceModel&)> onRestoreFace;  // none while faces are being added
  std::function<void(const OgpFaceModel&)> onDeleteFace;   // likewise
  std::function<QCoro::Task<>(QRectF imagePixels)> onAddFaceInRegion;  // likewise
  bool addingFaces = false;
  bool issueHighlight = false;
  // Asks the page to switch the highlight; true when the requested state was reached.
  std::function<QCoro::Task<bool>(bool on)> onIssueHighlightChanged;
  bool hidePhoto = false;
  OgpRetouchTool tool = OgpRetouchTool::select;
  double brushRadiusPx = 16;
  double brushHardness = 0.5;
  double brushOpacity = 1;
  std::optional<QPointF> cloneSource;
  // The next primary click sets the clone source (where window managers take Alt-clicks).
  bool pickSourceOnNextClick = false;
  bool retouchToolActive = false;
  OgpStrokeList strokes;
  bool spaceHeld = false;  // the pane saw Space pressed under a retouch tool
  QPointer<QWidget> cloneOptionsBar;
  std::function<void(QPointF)> onSetCloneSource;
  std::function<QCoro::Task<>(OgpRetouchStroke)> onCommitStroke;
  std::function<void()> onUndo;
  std::function<void()> onRedo;
  bool canUndo = false;
  bool canRedo = false;
  QPointer<QWidget> aiInpaintPanel;
  // The layers of the AI repaint selection and of the eraser's protection regions, laid over the viewport
  // while their tools are active; they follow the viewport's transform themselves.
  QPointer<QWidget> aiInpaintOverlay;
  QPointer<QWidget> eraserProtectionOverlay;
  std::optional<OgpEraserProtectionShape> eraserProtectionShape;
  std::vector<OgpEraserProtectionRegion> eraserProtectionRegions;
};

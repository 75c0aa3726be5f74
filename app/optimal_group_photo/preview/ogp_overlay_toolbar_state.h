// What the preview's toolbar shows, derived from the overlay's inputs and state, and the width left to the
// photo's name centred over the band.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "app_export.h"

struct OgpOverlayToolbarState {
  QString title;
  double viewScale = 1;
  int faceCount = 0;
  int replacedCount = 0;
  bool selectTool = true;
  bool addFaceShown = false;  // the select tool with an add-face action
  bool addFaceActive = false;
  bool addingFaces = false;
  bool canUndo = false;
  bool canRedo = false;
  bool issueHighlight = false;
  bool showFaceBoxes = true;
  bool compareShown = false;
  bool bakeShown = false;
  bool baking = false;
  bool restoreShown = false;
  QPointer<QWidget> optionsBar;  // the brush options of the retouch tools

  bool historyShown() const { return canUndo || canRedo; }
};

// The zoom as the label shows it: the rounded percentage and "%".
APP_EXPORT QString ogpZoomLabelText(double viewScale);
// The viewport's scale of the preview (`previewWidth` wide) as a scale of the photo's own pixels: a large
// photo's preview is a reduced copy, and the user reads the zoom of the photo.
APP_EXPORT double ogpPhotoScale(double viewScale, double previewWidth, int photoWidth);
// What is left of a band `bandWidth` wide for the title: the band less both groups and the shown buttons,
// at least 48 and at most the band.
APP_EXPORT double ogpToolbarTitleWidth(double bandWidth, const OgpOverlayToolbarState& state);

// Which of the detail page's actions the preview pane offers for the current photo: face edits wait while
// faces are being added in a region, restoring needs something to restore, baking an edited photo and no
// bake already running, and the tool-bound actions their tool.
#pragma once

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"

struct OgpPaneActionState {
  bool addingFaces = false;
  bool canRestoreToOriginal = false;
  bool imageEdited = false;
  bool baking = false;
  bool hasBrushOptions = false;  // the pane shows a brush options bar
  OgpRetouchTool tool = OgpRetouchTool::select;
};

struct OgpPaneActions {
  bool restoreFace = false;
  bool deleteFace = false;
  bool addFacesInRegion = false;
  bool restoreAll = false;
  bool bake = false;
  bool brushOptions = false;
  bool removeEraserRegion = false;
  bool aiInpaint = false;
};

APP_EXPORT OgpPaneActions ogpPaneActions(const OgpPaneActionState& state);

/*
 * Maps one snapshot of the page's state to the offered actions and keeps nothing between calls, so
 * a changed state needs a new call.
 */
#include "optimal_group_photo/page/actions/ogp_detail_pane_actions.h"

OgpPaneActions ogpPaneActions(const OgpPaneActionState& state) {
  return OgpPaneActions{
      .restoreFace = !state.addingFaces,
      .deleteFace = !state.addingFaces,
      .addFacesInRegion = !state.addingFaces,
      .restoreAll = state.canRestoreToOriginal,
      .bake = state.imageEdited && !state.baking,
      .brushOptions = state.hasBrushOptions,
      .removeEraserRegion = state.tool == OgpRetouchTool::eraser,
      .aiInpaint = state.tool == OgpRetouchTool::aiInpaint,
  };
}

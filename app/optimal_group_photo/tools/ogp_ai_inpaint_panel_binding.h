// The AI repaint panel's inputs read from the detail controller, with every action sent back to it. The
// page builds them again whenever the controller reports a change.
#pragma once

#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/tools/ogp_ai_inpaint_panel.h"

struct OgpAiInpaintPanelServices {
  // The API settings dialog for a preset; true when the user saved.
  std::function<QCoro::Task<bool>(AiImageModelPreset)> showApiSettings;
  FilePickers::PickFiles pickFiles;
};

APP_EXPORT OgpAiInpaintPanelInputs ogpAiInpaintPanelInputsFor(OgpProjectDetailController& controller,
                                                              OgpAiInpaintPanelServices services);

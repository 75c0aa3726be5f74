/*
 * Maps each tool to its module code and its hook, and opens it after recording the event. A new
 * tool needs a case in both switches.
 */
#include "page/home/home_tools.h"

#include "service/tracking/app_telemetry.h"

QString homeToolModule(HomeTool tool) {
  switch (tool) {
    case HomeTool::EyeDetection:
      return QStringLiteral("eye_detection");
    case HomeTool::FaceRestoration:
      return QStringLiteral("face_restoration");
    case HomeTool::SuperResolution:
      return QStringLiteral("super_resolution");
  }
  // Reached only by a value outside the enum.
  return {};
}

void openHomeTool(HomeTool tool, AppTelemetry& telemetry, const HomeToolHooks& hooks) {
  const QString module = homeToolModule(tool);
  // Face restoration, for example, records "face_restoration_enter" under the module
  // "face_restoration".
  telemetry.track(module + QStringLiteral("_enter"), module);
  const std::function<void()>* open = nullptr;
  switch (tool) {
    case HomeTool::EyeDetection:
      open = &hooks.openEyeDetection;
      break;
    case HomeTool::FaceRestoration:
      open = &hooks.openFaceRestoration;
      break;
    case HomeTool::SuperResolution:
      open = &hooks.openSuperResolution;
      break;
  }
  // The pointer is null for an unknown tool, and the function it points to is empty when no hook
  // is set.
  if (open && *open) (*open)();
}

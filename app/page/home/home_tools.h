// The single-model tools that the rail and the application menu open without changing the pane. Each
// records its enter event first, then opens its page through the hook that the tool's pages supply;
// until a hook is set the event is recorded and nothing opens.
#pragma once

#include <QString>

#include <functional>

#include "app_export.h"

class AppTelemetry;

enum class HomeTool { EyeDetection, FaceRestoration, SuperResolution };

struct HomeToolHooks {
  std::function<void()> openEyeDetection;     // a full page on the root router
  std::function<void()> openFaceRestoration;  // a full page on the root router
  std::function<void()> openSuperResolution;  // a modal dialog
};

// "eye_detection", "face_restoration", "super_resolution": the module code; the event adds "_enter".
APP_EXPORT QString homeToolModule(HomeTool tool);

APP_EXPORT void openHomeTool(HomeTool tool, AppTelemetry& telemetry, const HomeToolHooks& hooks);

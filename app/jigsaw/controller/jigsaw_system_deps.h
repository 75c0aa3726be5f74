// The controller's reach in the running app: the engine's dimension read, the cloud's template list, SVG
// downloads under their limits, the system save dialog, full decodes with the EXIF orientation applied, the
// system's memory figure, the app's telemetry and clock.
#pragma once

#include <memory>

#include "app_export.h"
#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "utils/file_pickers.h"

class CloudSession;

// The engine's size reads, PSD reading and composition and the long-image stream and take.
APP_EXPORT void withJigsawEngineCalls(JigsawToolDeps& deps);
// The SVG template list from the cloud's API host with the session, and the SVG downloads under their limits.
APP_EXPORT void withJigsawCloudCalls(JigsawToolDeps& deps, std::shared_ptr<CloudSession> session);
APP_EXPORT JigsawToolDeps jigsawSystemDeps(std::shared_ptr<CloudSession> session, FilePickers pickers);
// A photo at full resolution, turned upright as its EXIF orientation says.
APP_EXPORT std::expected<QImage, QString> decodeJigsawPhoto(QString path);

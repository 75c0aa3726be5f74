// The format of the last best-group export, kept app-wide in the app's settings ("ogp_export_format"), so
// that the export dialog opens on it again, across projects and restarts.
#pragma once

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_export_naming.h"

class AppKeyValueStore;

inline constexpr char kOgpExportFormatKey[] = "ogp_export_format";

// JPG while none is kept or what is kept is not a format.
APP_EXPORT OgpExportFormat ogpRememberedExportFormat(const AppKeyValueStore& settings);
APP_EXPORT void ogpRememberExportFormat(AppKeyValueStore& settings, OgpExportFormat format);

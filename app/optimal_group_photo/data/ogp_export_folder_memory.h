// The folder a best-group project was last exported to, kept per project in the app's settings
// ("ogp_export_folders": project id → folder), so that the export dialog proposes it again, across restarts.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"

class AppKeyValueStore;

inline constexpr char kOgpExportFoldersKey[] = "ogp_export_folders";

// None when the project has none kept or its folder is gone.
APP_EXPORT std::optional<QString> ogpRememberedExportFolder(const AppKeyValueStore& settings, std::int64_t projectId);
// An empty folder is not kept.
APP_EXPORT void ogpRememberExportFolder(AppKeyValueStore& settings, std::int64_t projectId, const QString& folder);

// Files inside a best-group project folder that rows point to by relative path.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"

// The project's cache of previews, baked bases and AI repaint patches.
inline constexpr const char* kOgpPreviewFolder = ".ogp_preview";

// ".ogp_preview/patches/ai_inpaint_<edit id>.<extension>", the extension without its first dot, lower case.
APP_EXPORT QString ogpAiInpaintPatchRelPath(std::int64_t editId, const QString& extension);

// The path when it is relative and, normalised, stays inside the folder it is relative to; else none.
APP_EXPORT std::optional<QString> ogpSafeRelativePath(const QString& relativePath);
// The project folder joined with a safe relative path, as the entry it names once links and ".." are
// resolved; none for an empty or unsafe one, or one that a link leads out of the project.
APP_EXPORT std::optional<QString> ogpProjectFilePath(const QString& projectFolder, const QString& relativePath);
// What deleting a RAW photo's working JPEG may delete: the tool's own file only, inside the project's cache
// folder with links and ".." resolved (a link there goes as the link); else empty.
APP_EXPORT QString ogpProjectCacheFileToDelete(const QString& projectFolder, const QString& path);

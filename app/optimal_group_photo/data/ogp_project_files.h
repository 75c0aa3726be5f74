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
// The project folder joined with a safe relative path; none for an empty or unsafe one.
APP_EXPORT std::optional<QString> ogpProjectFilePath(const QString& projectFolder, const QString& relativePath);

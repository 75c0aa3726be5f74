// The group-photo export result the engine holds is a text: the export's result, or the marker of a failure.
#pragma once

#include <QString>

#include <string>

#include "app_export.h"

// The text as it is, unless it starts with "__vx_ogp_export_error__" and a line feed: then the text after those
// 24 characters is raised as EngineCallException.
APP_EXPORT QString ogpExportResultOrError(const std::string& text);

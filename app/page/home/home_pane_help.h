// Opens a tool's tutorial from its home pane: the help document of the id, with a failure to load the
// links written to the log (the pane shows no error of its own).
#pragma once

#include <QString>

#include "app_export.h"
#include "service/api/cloud_service_context.h"

class QWidget;

APP_EXPORT void openHomePaneHelpDocument(QWidget* context, CloudServiceContext cloud, QString docId);

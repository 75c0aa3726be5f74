// Qt's own texts (standard dialogs, their buttons, the context menus of text fields) in the app's language,
// Chinese, installed once at start-up beside the app's own texts.
#pragma once

#include <QString>

#include <expected>

#include "app_export.h"

class QCoreApplication;

// Installs Qt's Chinese translations found in `folder` on the application; the error names the file that
// could not be loaded.
APP_EXPORT std::expected<void, QString> installQtTranslations(QCoreApplication& application, const QString& folder);
// The same from the folder of Qt's installed translations. Without them Qt's texts stay in English, which
// is logged and not fatal.
APP_EXPORT void applyAppLanguage(QCoreApplication& application);

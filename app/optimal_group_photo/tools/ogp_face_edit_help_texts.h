// The help texts of the face edit settings, shared by the face flyout and the one-click dialog.
#pragma once

#include <QString>

#include "app_export.h"

APP_EXPORT const QString& ogpReplaceRangeHelp();
APP_EXPORT const QString& ogpFaceSharpenHelp();
APP_EXPORT const QString& ogpExpressionFollowHelp();
APP_EXPORT const QString& ogpEyeEnhanceHelp();
APP_EXPORT const QString& ogpLipEnhanceHelp();
// Without the line "智能替换时生效。", which only the one-click dialog shows.
APP_EXPORT const QString& ogpIdentityEnhanceHelp();

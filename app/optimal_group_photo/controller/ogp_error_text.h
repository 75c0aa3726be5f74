// The text an info bar shows for a caught error of the tool's controllers.
#pragma once

#include <QString>

#include <exception>

#include "app_export.h"

// The exception's message, or "未知错误" for anything that is not a std::exception.
APP_EXPORT QString ogpErrorText(std::exception_ptr error);

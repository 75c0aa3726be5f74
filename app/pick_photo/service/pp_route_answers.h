// Answers the tool's HTTP routes share.
#pragma once

#include "app_export.h"
#include "server/http/http_exchange.h"

// 503 with "Retry-After: 1": the engine's calls and their queue are full.
APP_EXPORT HttpAnswer ppEngineBusyAnswer();

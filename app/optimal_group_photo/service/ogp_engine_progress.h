// The progress value of an engine stream item as a fraction.
#pragma once

#include "app_export.h"

// Above 1 it is a percentage; then within 0..1; a value that is not a number counts as 1.
APP_EXPORT double ogpEngineProgressFraction(double progress);

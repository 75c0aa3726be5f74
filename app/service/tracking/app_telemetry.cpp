/*
 * Defines the interface's virtual destructor out of line, beside no other behaviour.
 */
#include "service/tracking/app_telemetry.h"

AppTelemetry::~AppTelemetry() = default;

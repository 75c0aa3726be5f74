// A file size as the photo tools show it: bytes below 1 KB, KB with one decimal below 10 KB, whole KB
// below 1 MB, MB with two decimals above.
#pragma once

#include <QString>

#include <cstdint>

#include "app_export.h"

APP_EXPORT QString ptFileSizeText(std::uint64_t bytes);

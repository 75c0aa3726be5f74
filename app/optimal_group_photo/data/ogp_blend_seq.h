// The edit timeline of a photo: face replacements and AI repaints share one ascending sequence number.
#pragma once

#include <cstdint>

#include "app_export.h"

class SqliteConnection;

// One more than the largest number of the photo's replacements (by original or baked target) and AI
// repaints; 1 for a photo without edits. Runs on the caller's connection, inside its transaction.
APP_EXPORT std::int64_t ogpAllocateBlendSeqForImage(SqliteConnection& db, std::int64_t imageId);

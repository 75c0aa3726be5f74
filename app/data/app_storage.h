// The app's one settings store. It is opened once per process in the app's data folder (an older store in
// the documents root is copied there first) and released only by the data reset; every use outside that
// span fails with AppStorageStateError.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <stdexcept>

#include "app_export.h"

class AppKeyValueStore;

inline constexpr char kAppStorageContainer[] = "vexilo_ai_storage";

// Keys of the shell and the engine client.
namespace app_storage_keys {
inline constexpr char kPhotog[] = "photog";
inline constexpr char kVersion[] = "version";
inline constexpr char kVersionName[] = "versionName";
inline constexpr char kPlatform[] = "platform";
inline constexpr char kHasLaunched[] = "has_launched";
inline constexpr char kGpuAccelerationEnabled[] = "gpu_acceleration_enabled";
}  // namespace app_storage_keys

class APP_EXPORT AppStorageStateError : public std::logic_error {
 public:
  AppStorageStateError();
};

// Opens the store; nothing when it is open. Throws AppFileSystemException when the app's data folder
// cannot be found or created, or the store cannot be read or written.
APP_EXPORT QCoro::Task<> initAppStorage();
// The open store; throws AppStorageStateError before initAppStorage and after the release.
APP_EXPORT AppKeyValueStore& appStorage();
// Forgets the open store, then empties it on disk; a failure of that is only logged.
APP_EXPORT QCoro::Task<> releaseAppStorageForReset();

namespace app_storage_detail {
// Copies "<container>.gs" and ".bak" from the documents root into the folder where the folder lacks them.
// Stops quietly at the first file-system failure.
APP_EXPORT QCoro::Task<> migrateFromDocumentsIfNeeded(QString applicationSupportFolder);
}  // namespace app_storage_detail

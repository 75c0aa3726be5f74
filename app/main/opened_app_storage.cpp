/*
 * Reports a store that is not open as null, turning the state error into a plain result.
 */
#include "main/opened_app_storage.h"

#include "data/app_storage.h"

AppKeyValueStore* openedAppStorage() {
  try {
    return &appStorage();
  } catch (const AppStorageStateError&) {
    return nullptr;
  }
}

// The one local copy of the signed-in account: the record in the settings store under "photog" without its
// secrets, the session token in the credential store (data/session_token_storage.h). getPhotogFromLocal is
// the one test of whether a user is signed in.
#pragma once

#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"
#include "entity/photog.h"

// The stored account, read afresh, or none. An unreadable copy is removed (without waiting) and gives none.
// Throws AppStorageStateError before the settings store and the session token storage are open.
APP_EXPORT std::optional<Photog> getPhotogFromLocal();
// Replaces the local copy: the token into the credential store (an account without token removes the item),
// then the record without secrets into the settings store.
APP_EXPORT QCoro::Task<> savePhotogToLocal(Photog account);
// Removes the record and the credential item.
APP_EXPORT QCoro::Task<> removePhotogFromLocal();

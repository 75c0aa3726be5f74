// Bytes in an anonymous memory file sealed against any change: an answer sent from its descriptor leaves
// by sendfile, with no copy through the process, and no holder of the descriptor can alter what others send.
#pragma once

#include <QByteArray>
#include <QString>

#include <expected>
#include <memory>

#include "app_export.h"
#include "utils/unique_fd.h"

// `name` shows in /proc/<pid>/fd only. The error is a message for the log.
APP_EXPORT std::expected<std::shared_ptr<const UniqueFd>, QString> sealedMemoryFile(const QByteArray& bytes,
                                                                                    const char* name);

// Files an import must leave out and count as unreadable, written beside the photos of a test folder.
#pragma once

#include <QString>

#include <expected>

// Writes a note named as a photo ("说明.jpg") and a JPEG cut short inside its header ("残缺.jpg") into FOLDER.
std::expected<void, QString> writeUnreadablePhotos(const QString& folder);

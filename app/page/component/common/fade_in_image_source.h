// Where a fading photo view takes its image from (a file or bytes in memory, optionally decoded at a
// reduced size, or an image already decoded elsewhere), and when a change of its fields needs a new decode.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <expected>
#include <memory>
#include <optional>

#include "app_export.h"

struct FadeInImageSource {
  std::optional<QString> filePath = {};
  std::shared_ptr<const QByteArray> bytes = {};  // preferred over the file; the same buffer is the same pointer
  std::optional<int> cacheWidth = {};            // decode size; a missing side follows the image's proportions
  std::optional<int> cacheHeight = {};
  // Decoded elsewhere (off the UI thread), at the decode size above: shown as it is, preferred over bytes
  // and file; the same image is the same pointer.
  std::shared_ptr<const QImage> decoded = {};
};

inline constexpr char kFadeInImageNoSourceMessage[] = "Either bytes or file must be provided";

// A decode is needed when the decode size changed, when a new decoded image or new bytes are another
// buffer, or when a new file has another path (or there was none). Size, fit and error view changes only re-lay out.
APP_EXPORT bool fadeInImageNeedsRebuild(const FadeInImageSource& previous, const FadeInImageSource& next);
// Refuses a source with no decoded image, no bytes and no file, with kFadeInImageNoSourceMessage.
APP_EXPORT std::expected<void, QString> checkFadeInImageSource(const FadeInImageSource& source);
// Decodes the source at its decode size; a null image when it cannot be read or decoded.
APP_EXPORT QImage decodeFadeInImage(const FadeInImageSource& source);

// Thumbnail URLs of cloud images. The image host resizes on request, and its URLs carry the image's pixel
// size as the second-to-last "-"-separated part ("…-1080x1920-…"), so the app asks for the width it
// shows, never more than the image has.
#pragma once

#include <QString>

#include "app_export.h"

namespace CommonUtil {

// `url` with the host's thumbnail instruction for `width` logical pixels at the home frame's pixel ratio.
APP_EXPORT QString scaleImage(const QString& url, qreal width);
// The same at a given pixel ratio.
APP_EXPORT QString scaleImageAtRatio(const QString& url, qreal width, qreal pixelRatio);
// The size part of the URL, "720x720" when it has none.
APP_EXPORT QString getSizeStr(const QString& url);
// The height of the image shown 440 wide; 440 when the size part is not two integers.
APP_EXPORT qreal getPhotoHeight(const QString& url);

}  // namespace CommonUtil

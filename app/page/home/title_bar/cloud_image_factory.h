// Makes the cloud image views of the title bar (advert, avatar, seed poster); the app's factory loads
// through the image cache, a test's may return null, which leaves the place empty as a failed load does.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "page/component/common/cloud_thumbnail_image.h"

using CloudImageFactory =
    std::function<QWidget*(const QString& url, const CloudThumbnailOptions& options, QWidget* parent)>;

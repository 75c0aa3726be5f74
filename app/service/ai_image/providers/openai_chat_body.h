// The chat request's body as UTF-8 bytes. Its small part is an ordinary JSON document; the images' data
// URLs, tens of megabytes for a large patch, are written straight into the one final buffer.
#pragma once

#include <QByteArray>
#include <qcoro/qcorotask.h>

#include "service/ai_image/ai_image_provider.h"

class QThreadPool;

APP_EXPORT QByteArray openAiChatRequestBody(const AiInpaintRequest& request);
// Built on `pool` when an image is large enough to be encoded on a worker, else inline.
APP_EXPORT QCoro::Task<QByteArray> openAiChatRequestBodyAsync(AiInpaintRequest request, QThreadPool* pool);

// A pick photo's JSON object written straight onto a message's text: the bytes the JSON library's compact
// dump gives for the same object (keys in their fixed order, text as UTF-8 with only quotes, backslashes and
// control characters escaped), without building a JSON value for each photo first. A snapshot of thousands
// of photos spent most of its encoding building those values.
#pragma once

#include <QByteArray>

#include "app_export.h"
#include "pick_photo/data/pp_image.h"

APP_EXPORT void ppAppendPhotoJson(QByteArray& text, const PpImage& photo);

// Crops many face avatars in one engine job: reports progress, fetches the held crops and checks that
// there is one per item.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <bridge/records/face_avatar.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "app_export.h"

class EngineApiClient;

// The engine handed back a different number of crops than items were sent (another batch replaced the
// held result in between).
class APP_EXPORT FaceAvatarBatchCountError : public std::runtime_error {
 public:
  FaceAvatarBatchCountError(qsizetype expected, qsizetype actual);
  QString message() const { return QString::fromUtf8(what()); }
};

struct FaceAvatarBatchOptions {
  // Called with the crops done and the total after each progress item; the batch then yields to the UI
  // loop once so that a progress dialog can repaint. Without it the progress is drained without pauses.
  std::function<void(int done, int total)> onProgress;
  // The client to use; the process-wide one when null.
  EngineApiClient* client = nullptr;
};

// The encoded JPEG crops, one per item in item order; an entry is empty where the engine could not crop.
// No items: an empty list, and the engine is not called. `wideCrop` is passed to the engine unchanged.
APP_EXPORT QCoro::Task<QList<QByteArray>> extractFaceAvatarsBatch(std::vector<bridge::FaceAvatarBatchItem> items,
                                                                  bool wideCrop, FaceAvatarBatchOptions options = {});

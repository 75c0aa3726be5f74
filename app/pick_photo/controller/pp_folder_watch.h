// What the pick page hears of its photo folder: files that became complete, changed, went or were renamed
// inside the folder. Only the folder itself is watched, not its subfolders.
#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "app_export.h"

enum class PpFolderEventKind { Created, Modified, Deleted, Moved };

struct PpFolderEvent {
  PpFolderEventKind kind = PpFolderEventKind::Created;
  QString path;
  bool operator==(const PpFolderEvent&) const = default;
};

// Events stop when the subscription is dropped.
class APP_EXPORT PpFolderSubscription {
 public:
  virtual ~PpFolderSubscription();
};

class APP_EXPORT PpFolderWatcher {
 public:
  using Handler = std::function<void(const PpFolderEvent&)>;
  virtual ~PpFolderWatcher();
  // None when the folder cannot be watched (missing, no watch left); the handler runs on the UI thread.
  virtual std::unique_ptr<PpFolderSubscription> watch(const QString& folder, Handler handler) = 0;
};

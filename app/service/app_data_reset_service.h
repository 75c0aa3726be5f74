// Wipes everything the app keeps on this machine: every data folder "vexilo_ai" and every settings store
// file in the candidate roots. It releases the database and the settings store first, writes the reset
// marker, then deletes what it can; what is still in use is deleted by the marker at the next start.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"

class APP_EXPORT AppDataResetService {
 public:
  // (fraction 0..1, message)
  using Progress = std::function<void(double, const QString&)>;
  using Release = std::function<QCoro::Task<>()>;

  // releaseDatabase closes the open database and forgets it; releaseStorage forgets the settings store.
  explicit AppDataResetService(Release releaseDatabase, Release releaseStorage = defaultStorageRelease());

  // Completes when every item was gone through; deletion failures are logged and passed over. Throws only
  // for what ends the reset (the marker cannot be written).
  QCoro::Task<> reset(Progress progress);

  static Release defaultStorageRelease();

 private:
  struct Collected {
    QStringList dataFolders;
    QStringList storeFiles;
  };

  static QCoro::Task<Collected> collect();
  static QCoro::Task<int> countItems(const Collected& collected);
  static QCoro::Task<> deleteDataFolder(const QString& folder, const std::function<void(const QString&)>& itemDone);

  Release _releaseDatabase;
  Release _releaseStorage;
};

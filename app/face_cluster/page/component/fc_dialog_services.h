// What the face-clustering dialogs of a project page work with: the database their repositories read, the
// event bus, the info bars, the clock, the registry where the clustered view's controller is found, the
// file pickers, and the two elements the page lends them (the start-clustering question and the editable
// name line of a person). The database, the bus and the clock are required; other members left empty take
// the app's own.
#pragma once

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "utils/file_pickers.h"

class AppClock;
class AppDatabase;
class EventBus;
class ServiceRegistry;
class ViewUtil;

// Renames a person: its id and the new name (none: unnamed).
using FcRenamePerson = std::function<QCoro::Task<>(std::int64_t clusterId, std::optional<QString> name)>;

struct FcDialogServices {
  AppDatabase* database = nullptr;  // required; outlives the dialogs
  EventBus* events = nullptr;       // required; likewise
  std::shared_ptr<ViewUtil> view;   // none: the home frame's info bars
  std::shared_ptr<AppClock> clock;  // required
  ServiceRegistry* registry = nullptr;  // none: no clustered view is ever found
  FilePickers pickers;                  // empty members: the system's choosers
  // Asks whether to start clustering over `context` and completes once that question has closed; when the
  // user starts, `onConfirm` runs after the question closed, with the passer-by filter and the face quality
  // threshold. None: the start-clustering dialog.
  std::function<QCoro::Task<>(QWidget* context, std::function<void(bool filterPassersby, double threshold)> onConfirm)>
      askStartClustering;
  // The name line shown under a matched person, at `fontSize`; none: the editable name line.
  std::function<std::unique_ptr<QWidget>(std::int64_t clusterId, std::optional<QString> name, FcRenamePerson rename,
                                         int fontSize)>
      makeNameLine;
};

// The services with every empty optional member filled with the app's own.
APP_EXPORT FcDialogServices resolvedFcDialogServices(FcDialogServices services);

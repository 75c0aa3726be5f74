// Work that quitting would stop (an import), announced on the bus while it runs, so that the quit question
// can name it.
#pragma once

#include <QString>
#include <QStringList>

#include <map>

#include "app_export.h"
#include "utils/event_bus.h"

inline constexpr char kAppWorkStartedEvent[] = "app_work_started";
inline constexpr char kAppWorkEndedEvent[] = "app_work_ended";

// Announces the work by its name ("最佳合照的照片导入") for as long as it lives.
class APP_EXPORT AppRunningWorkNotice {
 public:
  AppRunningWorkNotice(EventBus& events, QString name);
  ~AppRunningWorkNotice();
  AppRunningWorkNotice(const AppRunningWorkNotice&) = delete;
  AppRunningWorkNotice& operator=(const AppRunningWorkNotice&) = delete;

 private:
  EventBus& _events;
  QString _name;
};

// The work announced on a bus and not yet ended, for as long as it lives.
class APP_EXPORT AppRunningWork {
 public:
  explicit AppRunningWork(EventBus& events);

  // Each running kind of work once, in the order of their names.
  QStringList names() const;

 private:
  std::map<QString, int> _running;
  EventSubscription _started;
  EventSubscription _ended;
};

/*
 * Pairs a start and an end event on the bus, sent by a notice's constructor and destructor, with a
 * listener that counts them by name. The bus is held by reference and must outlive the notice.
 */
#include "utils/app_running_work.h"

#include <QDebug>

AppRunningWorkNotice::AppRunningWorkNotice(EventBus& events, QString name) : _events(events), _name(std::move(name)) {
  _events.emit(QString::fromLatin1(kAppWorkStartedEvent), _name);
}

AppRunningWorkNotice::~AppRunningWorkNotice() {
  try {
    _events.emit(QString::fromLatin1(kAppWorkEndedEvent), _name);
  } catch (const std::exception& error) {
    // A destructor cannot pass it on; the work has ended all the same.
    qWarning() << "ending the notice of" << _name << "failed:" << error.what();
  }
}

AppRunningWork::AppRunningWork(EventBus& events)
    : _started(events.on(QString::fromLatin1(kAppWorkStartedEvent),
                         [this](const QVariant& name) { ++_running[name.toString()]; })),
      _ended(events.on(QString::fromLatin1(kAppWorkEndedEvent), [this](const QVariant& name) {
        // Two notices of one name count 2, so the first end leaves 1 and the name stays listed. An
        // end with no counted start is ignored.
        const auto found = _running.find(name.toString());
        if (found != _running.end() && --found->second <= 0) _running.erase(found);
      })) {}

QStringList AppRunningWork::names() const {
  QStringList names;
  for (const auto& [name, count] : _running) names << name;
  return names;
}

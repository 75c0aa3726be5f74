// Opens a photo tool's dialog over the window of a context with a fresh controller registered for the
// dialog's life, replacing one left registered; the registry removes it again when the dialog closes.
#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "page/component/common/dialog_route.h"
#include "routes/service_registry.h"

// The dialog maker is a std::function: a lambda's own type cannot be kept in a coroutine frame (GCC 12).
template <class Controller>
QCoro::Task<> ptShowToolDialog(QWidget* context, ServiceRegistry& registry, std::unique_ptr<Controller> fresh,
                               std::function<std::unique_ptr<QWidget>(Controller&)> makeDialog) {
  registry.remove<Controller>();
  Controller* controller = registry.put(std::move(fresh));
  QPointer<ServiceRegistry> registryAlive(&registry);
  co_await showMyDialog(context, makeDialog(*controller));
  if (registryAlive) registryAlive->remove<Controller>();
}

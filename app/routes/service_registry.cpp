#include "routes/service_registry.h"

#include <stdexcept>

RegisteredController::~RegisteredController() = default;

void RegisteredController::release(std::unique_ptr<RegisteredController> self) { self.reset(); }

QString controllerTag(qint64 id) { return QStringLiteral("id-%1").arg(id); }

ServiceRegistry::~ServiceRegistry() {
  // Close in reverse order of keys so every controller sees onClose before it goes.
  while (!_entries.empty()) {
    auto last = std::prev(_entries.end());
    std::unique_ptr<RegisteredController> controller = std::move(last->second);
    _entries.erase(last);
    controller->onClose();
  }
}

RegisteredController* ServiceRegistry::putEntry(std::type_index type, const QString& tag,
                                                std::unique_ptr<RegisteredController> controller) {
  if (!controller) throw std::invalid_argument("ServiceRegistry::put needs a controller");
  const Key key{type, tag};
  if (auto found = _entries.find(key); found != _entries.end()) return found->second.get();
  _entries.emplace(key, std::move(controller)).first->second->onInit();
  // onInit may have removed the controller again; then the removal has announced itself.
  RegisteredController* added = findEntry(type, tag);
  if (added) Q_EMIT registrationsChanged();
  return added;
}

RegisteredController* ServiceRegistry::findEntry(std::type_index type, const QString& tag) const {
  const auto found = _entries.find(Key{type, tag});
  return found == _entries.end() ? nullptr : found->second.get();
}

bool ServiceRegistry::removeEntry(std::type_index type, const QString& tag) {
  const auto found = _entries.find(Key{type, tag});
  if (found == _entries.end()) return false;
  // Out of the registry before onClose, so code run by onClose no longer finds it.
  std::unique_ptr<RegisteredController> controller = std::move(found->second);
  _entries.erase(found);
  controller->onClose();
  Q_EMIT registrationsChanged();
  RegisteredController* closed = controller.get();
  closed->release(std::move(controller));
  return true;
}

/*
 * Keeps a list of listeners per name in a registry that the bus owns and each subscription watches
 * through a weak pointer. Subscribing hands out an id, and name and id together find the entry
 * again when it is cancelled. Emission works on a copy of the list and looks each id up again
 * before calling, so listeners may change the registry meanwhile.
 */
#include "utils/event_bus.h"

#include <algorithm>

struct EventSubscription::Registry {
  struct Entry {
    uint64_t id;
    // Shared so that a listener removed while it runs stays alive until it returns.
    std::shared_ptr<const EventBus::Listener> listener;
  };

  QHash<QString, std::vector<Entry>> lists;
  // Starts at 1 because an id of 0 marks a subscription that holds nothing. The counter is shared
  // by all names.
  uint64_t nextId = 1;

  bool contains(const QString& name, uint64_t id) const {
    const auto list = lists.constFind(name);
    return list != lists.cend() && std::any_of(list->begin(), list->end(), [id](const Entry& e) { return e.id == id; });
  }

  void remove(const QString& name, uint64_t id) {
    auto list = lists.find(name);
    if (list == lists.end()) return;
    auto entry = std::find_if(list->begin(), list->end(), [id](const Entry& e) { return e.id == id; });
    // Erasing keeps the other entries in subscription order, which emit relies on. A list that
    // becomes empty stays under its name.
    if (entry != list->end()) list->erase(entry);
  }
};

EventSubscription::EventSubscription(EventSubscription&& other) noexcept
    : _registry(std::move(other._registry)), _name(std::move(other._name)), _id(std::exchange(other._id, 0)) {}

EventSubscription& EventSubscription::operator=(EventSubscription&& other) noexcept {
  if (this != &other) {
    // The entry held so far has to go first; overwriting the members alone would leave its
    // listener registered with no handle to remove it.
    cancel();
    _registry = std::move(other._registry);
    _name = std::move(other._name);
    _id = std::exchange(other._id, 0);
  }
  return *this;
}

EventSubscription::~EventSubscription() { cancel(); }

bool EventSubscription::isActive() const {
  const auto registry = _registry.lock();
  return registry && _id != 0 && registry->contains(_name, _id);
}

void EventSubscription::cancel() {
  if (const auto registry = _registry.lock(); registry && _id != 0) registry->remove(_name, _id);
  // Clearing both members makes a second cancel, or the destructor after one, do nothing.
  _registry.reset();
  _id = 0;
}

EventBus::EventBus() : _registry(std::make_shared<EventSubscription::Registry>()) {}

EventBus::~EventBus() = default;

EventSubscription EventBus::on(const QString& name, Listener listener) {
  const uint64_t id = _registry->nextId++;
  _registry->lists[name].push_back({id, std::make_shared<const Listener>(std::move(listener))});
  return EventSubscription(_registry, name, id);
}

void EventBus::off(EventSubscription& subscription) { subscription.cancel(); }

void EventBus::emit(const QString& name, const QVariant& value) {
  const auto list = _registry->lists.constFind(name);
  if (list == _registry->lists.cend()) return;
  // The entries present now, called from the last to the first. Listeners may subscribe and unsubscribe
  // meanwhile: a new entry waits for the next emission, a removed one is not called any more.
  const std::vector<EventSubscription::Registry::Entry> entries = *list;
  // With listeners 1, 2 and 3 the calls go 3, 2, 1. If 3 cancels 1, the copy still holds 1, but
  // the lookup no longer finds it and it is skipped.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (_registry->contains(name, entry->id)) (*entry->listener)(value);
  }
}

int EventBus::listenerCount(const QString& name) const {
  const auto list = _registry->lists.constFind(name);
  return list == _registry->lists.cend() ? 0 : static_cast<int>(list->size());
}

EventBus& bus() {
  static EventBus processBus;
  return processBus;
}

// The string-keyed change notices between a tool's controllers and pages. Emitting calls the name's
// listeners synchronously, the last subscribed first. Used on the UI thread only (no lock).
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"

class EventBus;

// One entry of a name's listener list. Dropping it (or off) removes that entry, so a subscriber that goes
// away cannot be called afterwards; a subscription that outlives its bus does nothing.
class APP_EXPORT EventSubscription {
 public:
  EventSubscription() = default;
  EventSubscription(EventSubscription&& other) noexcept;
  EventSubscription& operator=(EventSubscription&& other) noexcept;
  EventSubscription(const EventSubscription&) = delete;
  EventSubscription& operator=(const EventSubscription&) = delete;
  ~EventSubscription();

  bool isActive() const;
  void cancel();

 private:
  friend class EventBus;
  struct Registry;
  EventSubscription(std::weak_ptr<Registry> registry, QString name, uint64_t id)
      : _registry(std::move(registry)), _name(std::move(name)), _id(id) {}

  std::weak_ptr<Registry> _registry;
  QString _name;
  uint64_t _id = 0;
};

class APP_EXPORT EventBus {
 public:
  // Called with the emitted value, an invalid QVariant when none was given.
  using Listener = std::function<void(const QVariant&)>;

  EventBus();
  EventBus(const EventBus&) = delete;
  EventBus& operator=(const EventBus&) = delete;
  ~EventBus();

  // Appends a listener to the name's list; the same callable may be subscribed several times and is then
  // called once per entry.
  [[nodiscard]] EventSubscription on(const QString& name, Listener listener);
  // Removes the subscription's entry; nothing when it is no longer there.
  void off(EventSubscription& subscription);
  // Calls the entries present when the emission starts, from the last to the first. A listener's
  // exception leaves emit, and the entries after it in calling order are not called. An entry added
  // meanwhile waits for the next emission; an entry removed meanwhile is not called.
  void emit(const QString& name, const QVariant& value = {});

  // How many entries the name's list holds.
  int listenerCount(const QString& name) const;

 private:
  std::shared_ptr<EventSubscription::Registry> _registry;
};

// The process-wide bus.
APP_EXPORT EventBus& bus();

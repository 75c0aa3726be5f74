/*
 * Exercises the dispatch order, subscription lifetime and re-entrancy of EventBus by emitting to
 * recording listeners and comparing the order in which they ran. Most tests use one event name and
 * a CallLog, whose listeners append a tag and the received value. A handle that is destroyed takes
 * its listener off the bus, so the tests keep handles in variables that live as long as the
 * emissions meant to reach them. Expected orders read from the newest subscriber to the oldest.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "utils/event_bus.h"

namespace {

const QString kName = QStringLiteral("fc_project_updated");

// Records which listener ran, in order, and with what value.
struct CallLog {
  std::vector<QString> calls;
  std::vector<QVariant> values;

  EventBus::Listener listener(const QString& tag) {
    // The listener keeps a pointer to this log, so the log must stay at its address while the
    // subscription is active. Resetting with "log = {}" is fine, because it empties the same
    // object.
    return [this, tag](const QVariant& value) {
      calls.push_back(tag);
      values.push_back(value);
    };
  }
};

TEST(EventBus, CallsListenersLastSubscribedFirstWithTheValue) {
  EventBus bus;
  CallLog log;
  EventSubscription a = bus.on(kName, log.listener("A"));
  EventSubscription b = bus.on(kName, log.listener("B"));
  EventSubscription c = bus.on(kName, log.listener("C"));
  EventSubscription other = bus.on(QStringLiteral("pr_preview_update"), log.listener("other"));

  bus.emit(kName, 42);
  EXPECT_EQ(log.calls, (std::vector<QString>{"C", "B", "A"}));
  ASSERT_EQ(log.values.size(), 3u);
  for (const QVariant& value : log.values) EXPECT_EQ(value.toInt(), 42);

  log = {};
  // An emission without a value still reaches all three listeners, but with an invalid QVariant
  // rather than 0.
  bus.emit(kName);
  ASSERT_EQ(log.values.size(), 3u);
  for (const QVariant& value : log.values) EXPECT_FALSE(value.isValid());
}

TEST(EventBus, TwiceSubscribedListenerRunsTwiceAndOneOffRemovesOneEntry) {
  EventBus bus;
  int calls = 0;
  // Both subscriptions count into the same variable: the first emission adds 2, the one after a
  // single removal adds 1 (total 3), and the last adds nothing.
  auto count = [&calls](const QVariant&) { ++calls; };
  EventSubscription first = bus.on(kName, count);
  EventSubscription second = bus.on(kName, count);
  bus.emit(kName);
  EXPECT_EQ(calls, 2);

  bus.off(first);
  bus.emit(kName);
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(first.isActive());
  EXPECT_TRUE(second.isActive());

  bus.off(second);
  bus.off(second);  // already gone: nothing
  bus.emit(kName);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(bus.listenerCount(kName), 0);
}

TEST(EventBus, NamesNobodySubscribedToDoNothing) {
  EventBus bus;
  bus.emit(QStringLiteral("nobody"), 1);
  // A default-constructed subscription belongs to no bus, and passing it to off() must be
  // accepted.
  EventSubscription none;
  bus.off(none);
  EXPECT_EQ(bus.listenerCount(QStringLiteral("nobody")), 0);
}

TEST(EventBus, DroppedSubscriptionUnsubscribesAndOutlivingTheBusIsHarmless) {
  CallLog log;
  auto bus = std::make_unique<EventBus>();
  {
    // The handle dies at the closing brace, before the emission below, so "scoped" must not appear
    // in the log.
    EventSubscription scoped = bus->on(kName, log.listener("scoped"));
  }
  EventSubscription kept = bus->on(kName, log.listener("kept"));
  bus->emit(kName);
  EXPECT_EQ(log.calls, (std::vector<QString>{"kept"}));

  // Moving hands the registration over: the source turns inactive while the listener stays
  // subscribed under the new handle.
  EventSubscription moved = std::move(kept);
  EXPECT_FALSE(kept.isActive());
  EXPECT_TRUE(moved.isActive());
  bus.reset();
  EXPECT_FALSE(moved.isActive());
  moved.cancel();  // the bus is gone: nothing to do, no crash
}

TEST(EventBus, ListenerSubscribedDuringAnEmissionRunsFromTheNextOne) {
  EventBus bus;
  CallLog log;
  // The handles are stored outside the listener. One local to the lambda would be destroyed on its
  // return and take "late" off the bus before the second emission.
  std::vector<EventSubscription> added;
  EventSubscription adder = bus.on(kName, [&](const QVariant&) {
    log.calls.push_back("adder");
    // The emptiness check limits this to one extra listener; without it the second emission would
    // subscribe another one.
    if (added.empty()) added.push_back(bus.on(kName, log.listener("late")));
  });
  bus.emit(kName);
  EXPECT_EQ(log.calls, (std::vector<QString>{"adder"}));
  log = {};
  bus.emit(kName);
  // "late" is the newer subscription, so it runs ahead of the listener that added it.
  EXPECT_EQ(log.calls, (std::vector<QString>{"late", "adder"}));
}

TEST(EventBus, ListenerThatUnsubscribesItselfDoesNotStopEarlierOnes) {
  EventBus bus;
  CallLog log;
  EventSubscription first = bus.on(kName, log.listener("first"));
  // Declared before it is assigned so that the lambda can capture it by reference and cancel its
  // own registration.
  EventSubscription self;
  self = bus.on(kName, [&](const QVariant&) {
    log.calls.push_back("self");
    self.cancel();  // its std::function must stay alive until it returns
  });
  EventSubscription last = bus.on(kName, log.listener("last"));
  bus.emit(kName);
  EXPECT_EQ(log.calls, (std::vector<QString>{"last", "self", "first"}));
  log = {};
  bus.emit(kName);
  EXPECT_EQ(log.calls, (std::vector<QString>{"last", "first"}));
}

TEST(EventBus, NestedEmissionRunsToCompletionFirst) {
  EventBus bus;
  CallLog log;
  const QString inner = QStringLiteral("fc_images_imported");
  EventSubscription innerListener = bus.on(inner, log.listener("inner"));
  EventSubscription outerFirst = bus.on(kName, log.listener("outer-first"));
  // Being the newest subscriber to the outer event, this one runs first, and its nested emit must
  // return before "outer-first" gets its turn.
  EventSubscription outerEmitter = bus.on(kName, [&](const QVariant&) {
    log.calls.push_back("outer-emitter");
    bus.emit(inner);
  });
  bus.emit(kName);
  EXPECT_EQ(log.calls, (std::vector<QString>{"outer-emitter", "inner", "outer-first"}));
}

TEST(EventBus, ListenerErrorLeavesEmitAndSkipsEarlierSubscribers) {
  EventBus bus;
  CallLog log;
  EventSubscription early = bus.on(kName, log.listener("early"));
  EventSubscription thrower = bus.on(kName, [](const QVariant&) { throw std::runtime_error("listener failed"); });
  EventSubscription late = bus.on(kName, log.listener("late"));
  // The exception reaches the caller of emit with its type intact. "late" has already run by then,
  // and "early", which was still waiting, is not called.
  EXPECT_THROW(bus.emit(kName), std::runtime_error);
  EXPECT_EQ(log.calls, (std::vector<QString>{"late"}));
}

TEST(EventBus, UnsubscribingOthersDuringAnEmissionNeverCallsARemovedListener) {
  EventBus bus;
  CallLog log;
  EventSubscription a = bus.on(kName, log.listener("A"));
  EventSubscription b = bus.on(kName, log.listener("B"));
  // Subscribed last so that it runs first, while A and B are both still due in the same emission.
  EventSubscription remover = bus.on(kName, [&](const QVariant&) {
    log.calls.push_back("remover");
    a.cancel();
    b.cancel();
  });
  bus.emit(kName);
  EXPECT_EQ(log.calls, (std::vector<QString>{"remover"}));
}

TEST(EventBus, ProcessBusIsOneInstance) { EXPECT_EQ(&bus(), &bus()); }

}  // namespace

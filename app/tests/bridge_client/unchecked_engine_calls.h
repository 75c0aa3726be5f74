// Calls that no bridge declaration covers, for the tests of the transport itself: ids only a fake engine
// answers, and arguments written on purpose against a function's types.
#pragma once

#include "bridge_client/engine_api_client.h"

class UncheckedEngineCalls {
 public:
  template <class Result = void, class... Args>
  static QCoro::Task<Result> call(EngineApiClient& client, CallTarget target, const Args&... args) {
    return client.callUnchecked<Result>(target, args...);
  }

  template <class Item, class... Args>
  static EngineStream<Item> callStream(EngineApiClient& client, EngineApiClient::StreamOutcome outcome,
                                       CallTarget target, const Args&... args) {
    return client.callStreamUnchecked<Item>(outcome, target, args...);
  }
};

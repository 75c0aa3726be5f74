// The face-clustering service on a bridge client started on the fake engine, with helpers to find the
// progress port a streaming call sent and to let the service reach its next engine call.
#pragma once

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bridge_client/bridge_client_fixture.h"
#include "bridge_client/engine_exceptions.h"
#include "bridge_client/wire_bytes.h"

namespace test_support {

// A streaming job also answers its own call when it ends; nobody reads that answer, but the client waits
// for it. Sends it for every streaming call made, so that no wait outlives the test.
inline void answerStreamingCalls(FakeEngine& fake) {
  for (const DispatchedCall& call : fake.dispatched) {
    switch (static_cast<bridge::FunctionId>(call.functionId)) {
      case bridge::FunctionId::batch_process_with_progress:
      case bridge::FunctionId::batch_process_with_target_persons_progress:
      case bridge::FunctionId::extract_face_avatars_batch:
      case bridge::FunctionId::ocr_detect_batch_with_progress:
      case bridge::FunctionId::fc_scene_split_with_progress: (void)fake.post(call.replyPort, successMessage()); break;
      default: break;
    }
  }
  QCoreApplication::sendPostedEvents();
}

class FcEngineTest : public BridgeClientTest {
 protected:
  void TearDown() override {
    answerStreamingCalls(fake);
    BridgeClientTest::TearDown();
  }

  // A streaming call's arguments are `prefix` followed by its progress port as a text; the port.
  static int64_t progressPortAfter(const DispatchedCall& call, const Bytes& prefix) {
    EXPECT_GE(call.arguments.size(), prefix.size() + 4);
    if (call.arguments.size() < prefix.size() + 4) return -1;
    EXPECT_EQ(Bytes(call.arguments.begin(), call.arguments.begin() + static_cast<std::ptrdiff_t>(prefix.size())),
              prefix);
    const auto* text = call.arguments.data() + prefix.size() + 4;
    const std::string digits(reinterpret_cast<const char*>(text), call.arguments.size() - prefix.size() - 4);
    return std::stoll(digits);
  }

  // Delivers what the engine posted, timers of zero length included, until `calls` calls were sent.
  void pumpUntilDispatched(size_t calls) {
    for (int round = 0; round < 1000 && fake.dispatched.size() < calls; ++round) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
    ASSERT_EQ(fake.dispatched.size(), calls);
  }

  // The task fails with the engine's error text.
  template <class T>
  static void expectEngineError(QCoro::Task<T> task, const QString& text) {
    try {
      runUntilDone(std::move(task));
      ADD_FAILURE() << "expected EngineCallException";
    } catch (const EngineCallException& error) {
      EXPECT_EQ(error.message(), text);
    }
  }
};

}  // namespace test_support

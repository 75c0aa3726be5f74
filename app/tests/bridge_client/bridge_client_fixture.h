// A bridge client started on a fake engine, with the checks every test of it must pass at the end.
#pragma once

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <vector>

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/fake_engine.h"
#include "run_until_done.h"

namespace test_support {

class BridgeClientTest : public testing::Test {
 protected:
  BridgeClientTest() : lib([this](engine_shutdown_fn callback) { shutdownRegistrations.push_back(callback); }) {}

  void SetUp() override { lib.init(fake.wire()); }

  void TearDown() override {
    QCoreApplication::sendPostedEvents();  // nothing stays under way into the next test
    EXPECT_EQ(fake.liveBuffers, 0) << "an argument buffer was neither dispatched nor freed";
    EXPECT_EQ(fake.messagesReleased.load(), fake.messagesPosted.load())
        << "every posted message is released exactly once";
  }

  EngineApiClient& client() { return lib.client(); }
  const DispatchedCall& lastCall() const { return fake.dispatched.back(); }
  // Answers the last dispatched call.
  void reply(const Bytes& message) { ASSERT_TRUE(fake.post(lastCall().replyPort, message)); }

  FakeEngine fake;
  std::vector<engine_shutdown_fn> shutdownRegistrations;
  EngineLib lib;
};

}  // namespace test_support

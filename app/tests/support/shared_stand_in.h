// One stand-in process per test program, started on first use and stopped when the tests end.
#pragma once

#include <gtest/gtest.h>

#include <memory>

template <class StandIn>
StandIn& sharedStandIn() {
  // Owned by GoogleTest, so the process ends inside the test run, while the application object lives.
  class Environment final : public testing::Environment {
   public:
    StandIn& standIn() {
      if (!_standIn) _standIn = std::make_unique<StandIn>();
      return *_standIn;
    }
    void TearDown() override { _standIn.reset(); }

   private:
    std::unique_ptr<StandIn> _standIn;
  };
  static Environment* const environment = static_cast<Environment*>(testing::AddGlobalTestEnvironment(new Environment));
  return environment->standIn();
}

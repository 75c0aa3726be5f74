// Starting the bridge: the state before and after init, the content hash, the registrations, loading.
#include <bridge/declarations/system.h>
#include <gtest/gtest.h>

#include "bridge_client/bridge_port_registry.h"
#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_exceptions.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/fake_engine.h"
#include "run_until_done.h"

namespace test_support {
namespace {

// Each test gets its own fake engine and its own unstarted EngineLib, so one test's init can't
// affect the next.
class BridgeClientLib : public testing::Test {
 protected:
  // The injected function records the shutdown callback instead of registering it with the
  // process. It uses a member declared before `lib`, which therefore exists for as long as `lib`
  // does.
  BridgeClientLib() : lib([this](engine_shutdown_fn callback) { shutdownRegistrations.push_back(callback); }) {}

  // Returns the error text for the caller to search. If init succeeds, the test is marked failed
  // and an empty string comes back. Only EngineStateError is caught, so a load error needs its own
  // try block.
  std::string initFailure() {
    try {
      lib.init(fake.wire());
    } catch (const EngineStateError& e) {
      return e.what();
    }
    ADD_FAILURE() << "init was expected to fail";
    return {};
  }

  FakeEngine fake;
  std::vector<engine_shutdown_fn> shutdownRegistrations;
  EngineLib lib;
};

TEST_F(BridgeClientLib, CallsBeforeInitFailAtOnceWithTheStateError) {
  EXPECT_FALSE(lib.isInitialised());
  try {
    // The throw happens in client(), before any message is built, which is why no dispatch and no
    // buffer are expected below.
    lib.client().call<bridge::FunctionId::test_ffi>();
    FAIL() << "no client before init";
  } catch (const EngineStateError& e) {
    EXPECT_NE(std::string(e.what()).find("has not been initialised"), std::string::npos) << e.what();
  }
  // This program never starts the process-wide bridge.
  EXPECT_THROW(engineClient(), EngineStateError);
  EXPECT_TRUE(fake.dispatched.empty());
  EXPECT_TRUE(fake.bufferLengths.empty());
}

TEST_F(BridgeClientLib, InitChecksTheHashThenRegistersInOrderOnce) {
  lib.init(fake.wire());
  EXPECT_TRUE(lib.isInitialised());
  // The hash comes first so that a mismatch can stop init before anything is registered with the
  // engine.
  EXPECT_EQ(fake.initCalls, (std::vector<std::string>{"engine_content_hash", "engine_store_post_function",
                                                      "engine_init_port_api", "engine_create_shutdown_callback"}));
  EXPECT_EQ(fake.storedPost, &BridgePortRegistry::post);
  EXPECT_EQ(fake.portApiMajorVersion, 2);
  EXPECT_EQ(shutdownRegistrations, (std::vector<engine_shutdown_fn>{&FakeEngine::shutdownCallback}));
}

TEST_F(BridgeClientLib, ContentHashMismatchLeavesTheStateEmpty) {
  // The fake now reports a hash other than the one the client was built with; the message must
  // show both numbers.
  fake.contentHash = 42;
  const std::string error = initFailure();
  EXPECT_NE(error.find("-2065862632"), std::string::npos) << error;
  EXPECT_NE(error.find("42"), std::string::npos) << error;
  EXPECT_NE(error.find("different bridge definitions and must be rebuilt together"), std::string::npos) << error;
  EXPECT_FALSE(lib.isInitialised());
  EXPECT_EQ(fake.initCalls, (std::vector<std::string>{"engine_content_hash"})) << "nothing else is registered";
  EXPECT_THROW(lib.client(), EngineStateError);
}

TEST_F(BridgeClientLib, RefusedPortInterfaceFailsInit) {
  // The refusal comes at the third step, after the hash and the post function, so the shutdown
  // callback is never requested or recorded.
  fake.portApiResult = -1;
  const std::string error = initFailure();
  EXPECT_NE(error.find("port interface"), std::string::npos) << error;
  EXPECT_FALSE(lib.isInitialised());
  EXPECT_TRUE(shutdownRegistrations.empty());
}

TEST_F(BridgeClientLib, SecondInitFailsAndTheBridgeKeepsWorking) {
  lib.init(fake.wire());
  // A copy, not a reference, so that the comparison after the second init is against the list as
  // it stood after the first.
  const auto callsAfterFirst = fake.initCalls;
  const std::string error = initFailure();
  EXPECT_NE(error.find("twice"), std::string::npos) << error;
  EXPECT_EQ(fake.initCalls, callsAfterFirst) << "the second init touches nothing";
  EXPECT_EQ(shutdownRegistrations.size(), 1u);

  // A full call and reply shows that the refused init left the existing client usable, not merely
  // present.
  auto task = lib.client().call<bridge::FunctionId::test_ffi>();
  ASSERT_TRUE(fake.post(fake.dispatched.back().replyPort, successMessage(std::string("FFI OK"))));
  EXPECT_EQ(runUntilDone(std::move(task)), "FFI OK");
}

TEST_F(BridgeClientLib, MissingInitEntryFailsWithTheLookupErrorAndTheLibrary) {
  EngineWireEntries entries = fake.entries();
  // Only this entry is removed from the copied table, so the hash check still passes and init
  // fails at the next step.
  entries.storePostFunction = nullptr;
  try {
    lib.init(std::make_shared<const EngineWire>(entries, QStringLiteral("/somewhere/libvexilo_ai_native.so")));
    FAIL() << "init was expected to fail";
  } catch (const EngineLoadError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("engine_store_post_function"), std::string::npos) << text;
    EXPECT_NE(text.find("not loaded correctly: /somewhere/libvexilo_ai_native.so"), std::string::npos) << text;
  }
  EXPECT_FALSE(lib.isInitialised());
}

TEST(BridgeClientLoading, LibraryIsLookedForBesideTheExecutable) {
  // The library is found by going up from the executable's `bin` directory to the sibling `lib`
  // directory.
  EXPECT_EQ(engineLibraryPathBesideExecutable(QStringLiteral("/opt/vexilo/bin/vexilo_ai")),
            QStringLiteral("/opt/vexilo/lib/libvexilo_ai_native.so"));
}

TEST(BridgeClientLoading, OpeningFailuresAreValuesAndMissingSymbolsNameTheLibrary) {
  // Opening returns the failure as a value holding the error text, so a missing library doesn't
  // throw.
  auto missing = EngineLibrary::open(QStringLiteral("/nonexistent/libvexilo_ai_native.so"));
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().contains(QStringLiteral("/nonexistent/libvexilo_ai_native.so")))
      << missing.error().toStdString();

  // A real library that is not the engine: the lookup itself fails.
  auto notTheEngine = EngineLibrary::open(QStringLiteral("libm.so.6"));
  ASSERT_TRUE(notTheEngine.has_value()) << notTheEngine.error().toStdString();
  // The library was opened by bare name, so an absolute path here must come from the loader and
  // not from the argument.
  EXPECT_TRUE(notTheEngine->path().startsWith(QLatin1Char('/'))) << "the path the loader used";
  // Built outside the try block because constructing the wire over the wrong library must not
  // throw; the missing symbol is reported when dispatch() is called.
  const EngineWire wire(*notTheEngine);
  try {
    wire.dispatch();
    FAIL() << "libm has no engine_dispatch";
  } catch (const EngineLoadError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("engine_dispatch"), std::string::npos) << text;
    EXPECT_NE(text.find("The engine library was not loaded correctly: " + notTheEngine->path().toStdString()),
              std::string::npos)
        << text;
  }
}

}  // namespace
}  // namespace test_support

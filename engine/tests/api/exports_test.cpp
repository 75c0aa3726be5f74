// The C entries apart from dispatch: port interface, buffers, handles, shutdown, the shared library.
#include "bridge/engine_exports.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "runtime/handle_table.h"
#include "runtime/posting.h"
#include "support/call_buffer.h"
#include "support/recording_port.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

// The shared library test at the end pins the same number, so the two have to change together.
TEST(EngineExports, ContentHashIsTheBridgeTableOfThisBuild) { EXPECT_EQ(engine_content_hash(), -2065862632); }

TEST(EngineExports, PortInterfaceNeedsMajorVersionTwo) {
  struct Case {
    int32_t major;
    intptr_t result;
  };
  for (const Case c : {Case{2, 0}, Case{1, -1}, Case{3, -1}, Case{0, -1}}) {
    // The second number stays 7 in all cases, so only the major version decides the result.
    const engine_port_api_table table{c.major, 7};
    EXPECT_EQ(engine_init_port_api(&table), c.result) << "major " << c.major;
  }
  // A missing table is answered like a wrong version, not with a crash.
  EXPECT_EQ(engine_init_port_api(nullptr), -1);
}

TEST(EngineExports, BuffersAreZeroFilledAndKeepTheirBytesWhenResized) {
  uint8_t* empty = engine_buffer_new(0);
  // An empty buffer still has an address, and it is freed like any other, with its length of 0.
  EXPECT_NE(empty, nullptr);
  engine_buffer_free(empty, 0);

  uint8_t* buffer = engine_buffer_new(4);
  // ASSERT and not EXPECT, because the next lines read through the pointer.
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{0, 0, 0, 0}));
  std::memcpy(buffer, "\x01\x02\x03\x04", 4);
  // The buffer may move, so the returned pointer replaces the old one. The second argument is the
  // current length, which the caller has to keep track of.
  buffer = engine_buffer_resize(buffer, 4, 4096);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{1, 2, 3, 4}));
  // Growing from 4 to 4096 adds 4092 bytes, and these must be zero as in a new buffer.
  EXPECT_EQ(Bytes(buffer + 4, buffer + 4096), Bytes(4092, 0));
  buffer = engine_buffer_resize(buffer, 4096, 2);
  EXPECT_EQ(Bytes(buffer, buffer + 2), (Bytes{1, 2}));
  // Shrinking to nothing gives a pointer that can grow again. After that the three bytes are zero:
  // the earlier 1 and 2 do not come back.
  buffer = engine_buffer_resize(buffer, 2, 0);
  EXPECT_NE(buffer, nullptr);
  buffer = engine_buffer_resize(buffer, 0, 3);
  EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{0, 0, 0}));
  engine_buffer_free(buffer, 3);
}

TEST(EngineExports, RetainAndReleaseCountTheAppsReferences) {
  auto& table = process_handle_table();
  std::weak_ptr<const bridge::Array2F32> watched;
  uintptr_t id = 0;
  {
    // The local pointer ends with this block, so from then on the table alone keeps the array
    // alive, and the weak pointer tells when it is destroyed.
    auto array = std::make_shared<const bridge::Array2F32>();
    watched = array;
    id = table.create(array);
  }
  engine_array2f32_retain(id);
  // create already counts as the first reference, so one retain makes two and two releases are
  // needed.
  EXPECT_EQ(table.references(id), 2);
  engine_array2f32_release(id);
  engine_array2f32_release(id);
  EXPECT_EQ(table.references(id), 0);
  // A count of 0 must also free the array, not just hide its id.
  EXPECT_TRUE(watched.expired());
}

TEST(EngineExportsDeathTest, MisuseAbortsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(engine_array2f32_retain(UINTPTR_MAX), "not in the handle table");
  EXPECT_DEATH(engine_array2f32_release(UINTPTR_MAX), "not in the handle table");
  // Lengths are signed, so a negative one can reach the entry and has to be refused.
  EXPECT_DEATH(engine_buffer_new(-1), "argument buffer");
  // The whole statement runs in the child process, so the inner buffer is never allocated in this
  // one.
  EXPECT_DEATH(engine_buffer_resize(engine_buffer_new(4), 4, -1), "argument buffer");
}

// Posts a success reply of one byte to `port`, as a job would.
void post_one(int64_t port) {
  bridge::BridgeWriter message(bridge::Direction::engine_to_app);
  // A lone 0 is a complete reply: success without a value.
  message.put_value<uint8_t>(0);
  post_message(port, message, MessageRole::reply);
}

TEST(EngineExports, AfterTheLastAppInstanceShutsDownMessagesAreDiscarded) {
  auto& recorder = RecordingPort::instance();
  recorder.install();
  // Each callback stands for one app instance, and messages are discarded only after both have
  // been called.
  const engine_shutdown_fn first = engine_create_shutdown_callback();
  const engine_shutdown_fn second = engine_create_shutdown_callback();
  ASSERT_NE(first, nullptr);

  const int64_t port = recorder.new_port();
  first(nullptr);
  post_one(port);
  EXPECT_EQ(recorder.received(port).size(), 1u) << "one app instance is still alive";

  second(nullptr);
  post_one(port);  // posting is synchronous: a delivered message would be here now
  post_one(port);
  // Still the one message from before: neither of the two later posts arrived.
  EXPECT_EQ(recorder.received(port).size(), 1u);
  // Installed again so that tests which run later in this process receive their messages.
  recorder.install();
}

// The library as the app loads it: only the C entries are visible, and a call goes all the way.
TEST(EngineSharedLibrary, ExportsTheCEntriesOnly) {
  // RTLD_NOW makes an unresolved symbol fail here and not at its first call. RTLD_LOCAL keeps the
  // library's names from serving other libraries, so everything below is looked up through the
  // handle.
  void* library = dlopen(vexilo::test_path("VEXILO_ENGINE_LIBRARY_PATH").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* name :
       {"engine_store_post_function", "engine_init_port_api", "engine_create_shutdown_callback",
        "engine_content_hash", "engine_dispatch", "engine_dispatch_sync", "engine_buffer_new", "engine_buffer_resize",
        "engine_buffer_free", "engine_array2f32_retain", "engine_array2f32_release", "engine_test_dispatch"}) {
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  }
  // Mangled names of two internal C++ functions; finding either would mean that more than the C
  // entries is exported.
  EXPECT_EQ(dlsym(library, "_ZN6engine20process_handle_tableEv"), nullptr);
  EXPECT_EQ(dlsym(library, "_ZN6bridge14heap_allocatorEv"), nullptr);

  // The pointer types are taken from the header's declarations, so a changed signature is followed
  // here without an edit.
  const auto store = reinterpret_cast<decltype(&engine_store_post_function)>(dlsym(library, "engine_store_post_function"));
  const auto dispatch = reinterpret_cast<decltype(&engine_dispatch)>(dlsym(library, "engine_dispatch"));
  const auto buffer_new = reinterpret_cast<decltype(&engine_buffer_new)>(dlsym(library, "engine_buffer_new"));
  const auto hash = reinterpret_cast<decltype(&engine_content_hash)>(dlsym(library, "engine_content_hash"));
  ASSERT_TRUE(store && dispatch && buffer_new && hash);
  EXPECT_EQ(hash(), -2065862632);

  auto& recorder = RecordingPort::instance();
  recorder.install();
  // The library is given the recorder's post function through its own entry, just as an app would
  // do it.
  store(&RecordingPort::post);
  const int64_t port = recorder.new_port();
  // The id is a plain number here, and the expected text is that of test_ffi. The buffer comes
  // from the library's own buffer_new, so the library is handed memory from its own allocator.
  dispatch(124, port, buffer_new(0), 0, 0);
  EXPECT_EQ(recorder.wait_for(port, 1).at(0).bytes, text_message(0, "FFI OK"));
  // The library stays loaded: its workers live until the process ends.
}

}  // namespace
}  // namespace engine::testing

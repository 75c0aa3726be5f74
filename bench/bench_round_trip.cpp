// Round trip of testFfi (124) from the app side: encode, dispatch, the engine's worker, the post back
// through the port layer into the event loop, decode. Beside it, the bare shape of that work without the
// engine: a hand-off to a std::thread and a queued Qt invocation back. Goal: the real engine's road within 1.5x
// of the bare shape, one call at a time (medians) and with 8 calls in flight (calls a second). A run whose
// --road= leaves the real engine out has nothing to hold against the goal: it says so and fails.
//
// A third road runs the same bridge client over a stand-in engine whose dispatch hands each call to one
// thread that posts the answer back: it shows what the app's side of the road costs by itself.
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <bridge/content_hash.h>
#include <bridge/declarations/system.h>

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_wire.h"
#include "support/bench_verdicts.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultCalls = 20000;
constexpr int kInFlight = 8;
constexpr double kGoal = 1.5;

// One thread that takes jobs handed to it and runs `handle` on each, in order.
template <class Job>
class HandOffThread {
 public:
  explicit HandOffThread(std::function<void(Job)> handle) : _handle(std::move(handle)), _worker([this] { run(); }) {}
  ~HandOffThread() {
    {
      std::lock_guard lock(_mutex);
      _stopping = true;
    }
    _wake.notify_one();
    _worker.join();
  }

  void handOff(Job job) {
    {
      std::lock_guard lock(_mutex);
      _queue.push_back(std::move(job));
    }
    _wake.notify_one();
  }

 private:
  void run() {
    std::unique_lock lock(_mutex);
    while (true) {
      _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
      if (_queue.empty()) return;
      Job job = std::move(_queue.front());
      _queue.pop_front();
      lock.unlock();
      _handle(std::move(job));
      lock.lock();
    }
  }

  std::function<void(Job)> _handle;
  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<Job> _queue;
  bool _stopping = false;
  std::thread _worker;
};

// The bare shape: there on the thread, back as a queued invocation that resumes the caller.
class BareRoundTrip {
 public:
  BareRoundTrip()
      : _thread([this](std::coroutine_handle<> waiting) {
          QMetaObject::invokeMethod(&_context, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        }) {}

  auto operator co_await() {
    struct Awaiter {
      BareRoundTrip& road;
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<> waiting) { road._thread.handOff(waiting); }
      void await_resume() const noexcept {}
    };
    return Awaiter{*this};
  }

 private:
  QObject _context;  // lives on the main thread: the invocation runs there
  HandOffThread<std::coroutine_handle<>> _thread;
};

// An engine reduced to the shape of the bare road: dispatch hands the reply port to one thread, which posts
// testFfi's answer through the app's post function. The entries are C functions, hence the one instance.
class StandInEngine {
 public:
  StandInEngine() : _thread([this](int64_t port) { answer(port); }) { instance = this; }
  ~StandInEngine() { instance = nullptr; }

  EngineWireEntries entries() const {
    EngineWireEntries entries;
    entries.storePostFunction = [](engine_post_fn post) { instance->_post = post; };
    entries.initPortApi = [](const void*) -> intptr_t { return 0; };
    entries.createShutdownCallback = []() -> engine_shutdown_fn { return [](void*) {}; };
    entries.contentHash = []() { return bridge::kContentHash; };
    entries.dispatch = [](int32_t, int64_t port, uint8_t* buffer, int32_t, int32_t) {
      std::free(buffer);
      instance->_thread.handOff(port);
    };
    entries.bufferNew = [](int32_t length) {
      return static_cast<uint8_t*>(std::calloc(static_cast<size_t>(length), 1));
    };
    entries.bufferResize = [](uint8_t* buffer, int32_t, int32_t length) {
      return static_cast<uint8_t*>(std::realloc(buffer, static_cast<size_t>(length)));
    };
    entries.bufferFree = [](uint8_t* buffer, int32_t) { std::free(buffer); };
    return entries;
  }

 private:
  void answer(int64_t port) {
    static constexpr uint8_t kReply[] = {0, 6, 0, 0, 0, 'F', 'F', 'I', ' ', 'O', 'K'};
    auto* bytes = static_cast<uint8_t*>(std::malloc(sizeof(kReply)));
    std::memcpy(bytes, kReply, sizeof(kReply));
    const auto release = [](uint8_t* b, intptr_t) { std::free(b); };
    if (!_post(port, bytes, sizeof(kReply), release)) release(bytes, sizeof(kReply));
  }

  static inline StandInEngine* instance = nullptr;
  engine_post_fn _post = nullptr;
  HandOffThread<int64_t> _thread;
};

struct Road {
  const char* name;
  std::function<QCoro::Task<>()> roundTrip;
};

QCoro::Task<> timeOneAtATime(const Road& road, int calls, std::vector<double>& microseconds) {
  for (int i = 0; i < calls; ++i) {
    const auto start = Clock::now();
    co_await road.roundTrip();
    microseconds.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
}

QCoro::Task<> loop(const Road& road, int calls) {
  for (int i = 0; i < calls; ++i) co_await road.roundTrip();
}

QCoro::Task<> inFlight(const Road& road, int callsEach) {
  std::vector<QCoro::Task<>> lanes;
  for (int lane = 0; lane < kInFlight; ++lane) lanes.push_back(loop(road, callsEach));
  for (auto& lane : lanes) co_await lane;
}

QCoro::Task<> quitWhenDone(QCoro::Task<> task, bool& done, QEventLoop& eventLoop) {
  co_await task;
  done = true;
  eventLoop.quit();
}

void runToCompletion(QCoro::Task<> task) {
  bool done = false;
  QEventLoop eventLoop;
  auto watching = quitWhenDone(std::move(task), done, eventLoop);
  if (!done) eventLoop.exec();
}

struct Figures {
  double medianMicroseconds;
  double p99Microseconds;
  double callsPerSecond;
};

Figures measure(const Road& road, int calls) {
  runToCompletion(loop(road, calls / 10));  // warm-up

  std::vector<double> microseconds;
  microseconds.reserve(static_cast<size_t>(calls));
  runToCompletion(timeOneAtATime(road, calls, microseconds));
  std::sort(microseconds.begin(), microseconds.end());
  const auto at = [&](double quantile) {
    return microseconds[std::min(microseconds.size() - 1, static_cast<size_t>(quantile * microseconds.size()))];
  };

  const int callsEach = calls / kInFlight;
  const auto start = Clock::now();
  runToCompletion(inFlight(road, callsEach));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return {at(0.5), at(0.99), callsEach * kInFlight / seconds};
}

// --calls=N sets the number of calls per road; --road=<first word of a road's name> runs that road alone
// beside the baseline (for profiling; a road other than the real engine's gets no verdict and fails the run).
// Other arguments are ignored.
struct Options {
  int calls = kDefaultCalls;
  std::string road;
};

Options optionsFromArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.starts_with("--calls=")) options.calls = std::max(kInFlight * 10, std::stoi(argument.substr(8)));
    if (argument.starts_with("--road=")) options.road = argument.substr(7);
  }
  return options;
}

void print(const char* name, const Figures& figures, const Figures& bare) {
  std::printf("%-44s %10.2f %10.2f %12.0f   %5.2fx %5.2fx %5.2fx\n", name, figures.medianMicroseconds,
              figures.p99Microseconds, figures.callsPerSecond, figures.medianMicroseconds / bare.medianMicroseconds,
              figures.p99Microseconds / bare.p99Microseconds, bare.callsPerSecond / figures.callsPerSecond);
}

QCoro::Task<> bareRoundTrip(BareRoundTrip& bare) { co_await bare; }

QCoro::Task<> testFfiRoundTrip(EngineApiClient& client) {
  const std::string answer = co_await client.call<bridge::FunctionId::test_ffi>();
  if (answer != "FFI OK") throw std::runtime_error("unexpected answer of testFfi: " + answer);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const Options options = optionsFromArguments(argc, argv);
  try {
    initEngineLib();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_round_trip: the engine could not be started: %s\n", e.what());
    return 1;
  }
  StandInEngine standIn;
  EngineLib standInLib([](engine_shutdown_fn) {});
  standInLib.init(std::make_shared<const EngineWire>(standIn.entries(), QStringLiteral("stand-in engine")));

  BareRoundTrip bare;
  const std::vector<Road> roads{
      {"baseline: thread hand-off + queued invocation", [&bare] { return bareRoundTrip(bare); }},
      {"bridge client over a one-thread stand-in", [&] { return testFfiRoundTrip(standInLib.client()); }},
      {"bridge call testFfi (124), real engine", [] { return testFfiRoundTrip(engineClient()); }},
  };

  std::printf("round trip: %d calls one at a time, then %d in flight (%d each); ratios to the baseline\n",
              options.calls, kInFlight, options.calls / kInFlight);
  std::printf("%-44s %10s %10s %12s   %6s %6s %6s\n", "", "median us", "p99 us", "calls/s (8)", "median", "p99",
              "tput");
  const Figures baseline = measure(roads.front(), options.calls);
  print(roads.front().name, baseline, baseline);
  const Road& realEngine = roads.back();
  std::optional<Figures> engine;
  for (size_t i = 1; i < roads.size(); ++i) {
    if (!options.road.empty() && !std::string_view(roads[i].name).starts_with(options.road)) continue;
    const Figures figures = measure(roads[i], options.calls);
    print(roads[i].name, figures, baseline);
    if (&roads[i] == &realEngine) engine = figures;
  }
  bench::Verdicts verdicts;
  if (!engine) {
    const std::string why = "--road=" + options.road + " leaves out the road \"" + realEngine.name + "\"";
    verdicts.not_measured("real engine / baseline", why);
  } else {
    verdicts.at_most("real engine / baseline, median of one call at a time",
                     engine->medianMicroseconds / baseline.medianMicroseconds, kGoal, "x");
    verdicts.at_most("baseline / real engine, calls a second with 8 in flight",
                     baseline.callsPerSecond / engine->callsPerSecond, kGoal, "x");
  }
  return verdicts.finish();
}

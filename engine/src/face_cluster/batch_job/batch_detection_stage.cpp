/*
 * Runs the producer and the consumer of a face job side by side and joins them before handing back
 * a result. run_detection_stage binds the clustering job's steps into DetectionThreads;
 * run_detection_threads builds the channel, gives the sending half to the producer by way of
 * `settings.send` and the receiving half to the consumer. The producer thread fans the photos out
 * over the pool while the consumer collects records on its own thread. An exception on either
 * thread is parked in an exception_ptr, read only after both joins and turned into an EngineError.
 */
#include "face_cluster/batch_job/batch_detection_stage.h"

#include <exception>
#include <thread>
#include <utility>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "face_cluster/batch_job/batch_job_log.h"
#include "face_cluster/batch_job/prepared_image_channel.h"
#include "runtime/logging.h"
#include "runtime/panic_message.h"

namespace engine {
namespace {

// One photo per task: photos differ too much in cost for chunks to balance.
void run_preprocess_producers(const std::vector<std::string>& paths, FacePreprocessSettings settings,
                              tbb::task_arena& pool, const DetectionThreads& threads) {
  // execute blocks the producer thread until parallel_for is done, so the by-reference captures
  // stay valid and a throw from prepare_image surfaces here, to be kept by the producer's wrapper.
  pool.execute([&] {
    // Grain size 1 with simple_partitioner splits down to single indices: 3 paths become [0,1),
    // [1,2) and [2,3). A different partitioner could group several photos into one task again.
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, paths.size(), 1),
        [&](const tbb::blocked_range<size_t>& range) {
          for (size_t i = range.begin(); i != range.end(); ++i) threads.prepare_image(settings, paths[i]);
        },
        tbb::simple_partitioner());
  });
  // The sending side goes with `settings`: once the channel is empty the consumer sees it closed.
}

// A thread whose escaped failure is kept for the joiner instead of ending the process.
template <class Body>
std::jthread thread_keeping_failure(std::exception_ptr& failure, Body body) {
  // `failure` is captured by reference and must outlive the thread. The lambda is mutable because
  // both bodies move their captured input out when they run, so a body can run just once.
  return std::jthread([&failure, body = std::move(body)]() mutable {
    try {
      body();
    } catch (...) {
      // Written on the worker thread without a lock; the joiner may read it only after join(),
      // which orders the write before the read.
      failure = std::current_exception();
    }
  });
}

}  // namespace

std::expected<void, std::string> start_job_pool(tbb::task_arena& pool) {
  try {
    pool.initialize();
  } catch (const std::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
  return {};
}

std::expected<std::vector<bridge::ImageFaceResult>, EngineError> run_detection_threads(
    const std::vector<std::string>& image_paths, FacePreprocessSettings settings, uint32_t channel_capacity,
    FaceEmbedder embed, tbb::task_arena& pool, const DetectionThreads& threads) {
  auto [sender, receiver] = make_bounded_channel<PreparedImage>(channel_capacity);
  // The sender now lives inside `settings`. No copy of `settings` may be kept here, or the channel
  // would stay open after the producer ends and the consumer could wait for photos that don't
  // come.
  settings.send = channel_send_function(std::move(sender));
  EmbeddingConsumerInput consumer_input{.image_count = image_paths.size(),
                                        .task_id = settings.task_id,
                                        .embed = std::move(embed),
                                        .receiver = std::move(receiver)};

  // Declared outside the block below so that the failures and `results` outlive both threads,
  // which write to them by reference.
  std::exception_ptr producer_failure;
  std::exception_ptr consumer_failure;
  std::vector<bridge::ImageFaceResult> results;
  {
    auto producer = thread_keeping_failure(producer_failure, [&, settings = std::move(settings)]() mutable {
      run_preprocess_producers(image_paths, std::move(settings), pool, threads);
    });
    auto consumer = thread_keeping_failure(consumer_failure, [&, consumer_input = std::move(consumer_input)]() mutable {
      results = threads.consume(std::move(consumer_input));
    });
    producer.join();
    consumer.join();
  }
  // The producer is checked first, so if both threads failed its text is the one returned. Records
  // the consumer gathered before a producer failure are dropped instead of being returned as a
  // complete list.
  if (producer_failure) {
    log_error(kBatchJobLogModule, "{}: {}", threads.producer_failed_text, panic_message_text(producer_failure));
    return std::unexpected(EngineError{threads.producer_failed_text, {}});
  }
  if (consumer_failure) {
    log_error(kBatchJobLogModule, "{}: {}", threads.consumer_failed_text, panic_message_text(consumer_failure));
    return std::unexpected(EngineError{threads.consumer_failed_text, {}});
  }
  return results;
}

std::expected<std::vector<bridge::ImageFaceResult>, EngineError> run_detection_stage(DetectionStageInput input,
                                                                                     tbb::task_arena& pool,
                                                                                     const BatchJobSteps& steps) {
  const ClusteringPreprocessLinks& links = input.links;
  // The two lambdas refer to `input.links` and `steps` by reference. That holds because
  // run_detection_threads joins its threads before returning, and because only the other members
  // of `input` are moved out below.
  const DetectionThreads threads{
      .prepare_image = [&](const FacePreprocessSettings& settings,
                           const std::string& path) { steps.prepare_image(settings, links, path); },
      .consume = [&](EmbeddingConsumerInput consumer_input) {
        return run_embedding_consumer(std::move(consumer_input), *links.timing, *links.progress);
      },
  };
  // The pool size doubles as the channel capacity: a pool of 8 gives a channel of capacity 8,
  // which bounds how many prepared photos wait in memory for the consumer.
  return run_detection_threads(*input.image_paths, std::move(input.settings), input.pool_size, std::move(input.embed),
                               pool, threads);
}

}  // namespace engine

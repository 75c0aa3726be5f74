// Recognition of the crops of one image over an engine's recognisers: one crop on the calling thread, more
// crops on one short-lived worker per recogniser, matched back to the crops by index.
#pragma once

#include <exception>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "runtime/poisonable.h"
#include "text_recognition/ocr_split_engine.h"
#include "text_recognition/ocr_types.h"
#include "text_recognition/rec_job_queue.h"

namespace engine {

// Recognizer: anything with recognize(std::span<const OcrImage>) ->
// std::expected<std::vector<OcrTextLine>, std::string>; TextRecognizer in the engine, doubles in tests.
template <class Recognizer>
using RecognizerHandles = std::span<const std::shared_ptr<Poisonable<Recognizer>>>;

namespace rec_detail {

struct RecJob {
  size_t index;
  OcrImage crop;
};

struct RecResult {
  size_t index;
  std::variant<OcrTextLine, std::string> outcome;
};

struct RecCall {
  RecCall(size_t capacity, size_t workers) : jobs(capacity, workers) {}
  RecJobQueue<RecJob> jobs;
  RecResultQueue<RecResult> results;
};

template <class Recognizer>
std::variant<OcrTextLine, std::string> recognize_one(Poisonable<Recognizer>& recognizer, const OcrImage& crop) {
  auto lines = run_locked_ocr_step([&] {
    auto guard = lock_ocr_network(recognizer);
    return guard->recognize(std::span<const OcrImage>(&crop, 1));
  });
  if (!lines) return std::move(lines.error());
  if (lines->empty()) return OcrTextLine{};
  return std::move(lines->back());
}

// The worker: takes jobs until the queue is closed and empty. A fault ends it and is kept for the call.
template <class Recognizer>
void rec_worker_loop(std::shared_ptr<RecCall> call, std::shared_ptr<Poisonable<Recognizer>> recognizer,
                     std::shared_ptr<std::exception_ptr> fault) {
  try {
    while (auto job = call->jobs.receive()) {
      call->results.send(RecResult{job->index, recognize_one(*recognizer, job->crop)});
    }
  } catch (...) {
    *fault = std::current_exception();
  }
  call->jobs.drop_receiver();
}

}  // namespace rec_detail

// One line per crop, in crop order; or the first failure received, or a worker failure text.
template <class Recognizer>
std::expected<std::vector<OcrTextLine>, std::string> recognize_crops(RecognizerHandles<Recognizer> recognizers,
                                                                     std::span<const OcrImage> crops) {
  using namespace rec_detail;
  if (crops.empty()) return std::vector<OcrTextLine>{};
  if (crops.size() == 1) {
    auto outcome = recognize_one(*recognizers.front(), crops.front());
    if (auto* error = std::get_if<std::string>(&outcome)) return std::unexpected(std::move(*error));
    return std::vector<OcrTextLine>{std::get<OcrTextLine>(std::move(outcome))};
  }
  std::vector<RecJob> pending;
  pending.reserve(crops.size());
  for (size_t i = 0; i < crops.size(); ++i) pending.push_back(RecJob{i, crops[i]});

  auto call = std::make_shared<RecCall>(rec_job_queue_capacity(recognizers.size()), recognizers.size());
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::exception_ptr> fault;
  };
  std::vector<Worker> workers;
  workers.reserve(recognizers.size());
  for (const auto& recognizer : recognizers) {
    auto fault = std::make_shared<std::exception_ptr>();
    workers.push_back(Worker{std::thread(rec_worker_loop<Recognizer>, call, recognizer, fault), fault});
  }
  const auto detach_all = [&] {
    for (Worker& worker : workers) {
      if (worker.thread.joinable()) worker.thread.detach();
    }
  };
  for (RecJob& job : pending) {
    if (!call->jobs.send(std::move(job))) {
      detach_all();
      return std::unexpected(fmt::format("OCR rec job send: {}", "sending on a closed channel"));
    }
  }
  call->jobs.close();
  for (Worker& worker : workers) {
    worker.thread.join();
    if (*worker.fault) {
      detach_all();
      return std::unexpected("OCR rec worker panicked");
    }
  }

  std::vector<std::optional<OcrTextLine>> slots(crops.size());
  auto results = call->results.drain();
  if (results.size() < crops.size()) return std::unexpected("OCR rec result channel closed");
  for (RecResult& result : results) {
    if (auto* error = std::get_if<std::string>(&result.outcome)) return std::unexpected(std::move(*error));
    if (result.index < slots.size()) slots[result.index] = std::get<OcrTextLine>(std::move(result.outcome));
  }
  std::vector<OcrTextLine> lines;
  lines.reserve(slots.size());
  for (auto& slot : slots) {
    if (!slot) return std::unexpected("OCR missing rec result");
    lines.push_back(std::move(*slot));
  }
  return lines;
}

}  // namespace engine

// One engine of a text-recognition lane: a detector and two recognisers built from one recogniser model,
// each behind its own lock, so one image's recognition overlaps the next image's detection.
#pragma once

#include <tbb/task_arena.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "runtime/poisonable.h"
#include "text_recognition/text_detector.h"
#include "text_recognition/text_recognizer.h"

namespace engine {

using GuardedRecognizer = Poisonable<TextRecognizer>;

struct OcrSplitEngine {
  explicit OcrSplitEngine(TextDetector text_detector) : detector(std::move(text_detector)) {}

  Poisonable<TextDetector> detector;
  std::vector<std::shared_ptr<GuardedRecognizer>> recognizers;
};

using OcrEnginePool = std::vector<std::shared_ptr<OcrSplitEngine>>;

// The networks' locks do not recover: a network whose holder failed may be half-way through a run, so
// every later use fails as well, until the engines are released and loaded again.
template <class T>
typename Poisonable<T>::Guard lock_ocr_network(Poisonable<T>& network) {
  auto guard = network.lock();
  if (guard.poisoned()) throw std::runtime_error("OCR 网络锁已中毒");
  return guard;
}

// Runs a step that holds a network's lock. The step's own parallel loops wait in isolation: a waiting thread
// that took up another photo's task could reach for the lock it already holds.
template <class Step>
auto run_locked_ocr_step(Step&& step) {
  return tbb::this_task_arena::isolate(std::forward<Step>(step));
}

}  // namespace engine

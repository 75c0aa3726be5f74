/*
 * Keeps process-wide hooks in one object behind one mutex. Installing replaces what was there
 * before, and reading hands out a copy.
 */
#include "models/registry/engine_hooks.h"

#include <mutex>
#include <utility>

#include "runtime/no_destructor.h"

namespace engine {
namespace {

struct EngineHooks {
  std::mutex mutex;
  TextRecognitionHooks text_recognition;
  ChineseNerBuilder chinese_ner;
};

// MODEL_ENGINE_HOOKS
EngineHooks& engine_hooks() {
  // Built on the first call, which C++ makes safe when several threads arrive together.
  static NoDestructor<EngineHooks> hooks;
  return hooks.get();
}

}  // namespace

void install_text_recognition_hooks(TextRecognitionHooks hooks) {
  auto& all = engine_hooks();
  std::lock_guard lock(all.mutex);
  all.text_recognition = std::move(hooks);
}

void install_chinese_ner_builder(ChineseNerBuilder builder) {
  auto& all = engine_hooks();
  std::lock_guard lock(all.mutex);
  all.chinese_ner = std::move(builder);
}

TextRecognitionHooks text_recognition_hooks() {
  auto& all = engine_hooks();
  std::lock_guard lock(all.mutex);
  // The copy is made under the lock but called after it is released, so a hook may itself use
  // these functions without deadlocking. A later install does not change copies already handed
  // out.
  return all.text_recognition;
}

ChineseNerBuilder chinese_ner_builder() {
  auto& all = engine_hooks();
  std::lock_guard lock(all.mutex);
  return all.chinese_ner;
}

}  // namespace engine

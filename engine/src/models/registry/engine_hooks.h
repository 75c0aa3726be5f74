// Engines of their own modules that the registry drives: the text-recognition engine ("ocr"), which the
// registry releases and rebuilds on the CPU, and the Chinese NER recogniser, whose record a chinese_ner
// load builds. Each installs its hooks when it is first used; until then the registry does its own part.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "models/registry/model_records.h"
#include "runtime/engine_error.h"

namespace engine {

struct TextRecognitionHooks {
  // Drops the engine's configuration and lanes.
  std::function<void()> release;
  // Builds the engine anew from its configuration; its sessions come out on the CPU.
  std::function<std::expected<void, EngineError>()> rebuild_on_cpu;
};

using ChineseNerBuilder = std::function<std::expected<std::shared_ptr<ChineseNerModel>, EngineError>(
    SessionSlot slot, const std::string& tokenizer_path)>;

void install_text_recognition_hooks(TextRecognitionHooks hooks);
void install_chinese_ner_builder(ChineseNerBuilder builder);

// Empty functions when nothing was installed.
TextRecognitionHooks text_recognition_hooks();
ChineseNerBuilder chinese_ner_builder();

}  // namespace engine

// The model loader builds the "chinese_ner" record through a builder that this module installs. It is
// installed while the library loads, so that every road to the loader (bridge functions 50 and 51)
// finds it.
#include "models/registry/engine_hooks.h"
#include "person_names/chinese_ner.h"

namespace engine {
namespace {

bool install_builder() {
  install_chinese_ner_builder(
      [](SessionSlot slot, const std::string& tokenizer_path)
          -> std::expected<std::shared_ptr<ChineseNerModel>, EngineError> {
        auto model = load_chinese_ner(std::move(slot), tokenizer_path);
        if (!model) return std::unexpected(std::move(model.error()));
        return std::shared_ptr<ChineseNerModel>(std::move(*model));
      });
  return true;
}

[[maybe_unused]] const bool kBuilderInstalled = install_builder();

}  // namespace
}  // namespace engine

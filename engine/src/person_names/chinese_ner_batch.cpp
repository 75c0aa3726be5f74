// The name of every text of a batch, with a second attempt behind the label "姓名：".
#include "models/registry/loaded_models.h"
#include "person_names/chinese_ner.h"
#include "person_names/ner_log.h"
#include "runtime/logging.h"
#include "runtime/unicode_whitespace.h"

namespace engine {
namespace {

constexpr std::string_view kNameLabel = "姓名：";

// The recogniser when "chinese_ner" is loaded with this module's record.
std::shared_ptr<const ChineseNer> loaded_chinese_ner() {
  const auto record = get_loaded_model_as<ModelKind::chinese_ner>("chinese_ner");
  return std::dynamic_pointer_cast<const ChineseNer>(std::shared_ptr<const ChineseNerModel>(record));
}

std::optional<std::string> name_of_text(const ChineseNer& model, std::string_view text) {
  const std::string_view trimmed = trim_unicode_whitespace(text);
  if (trimmed.empty()) {
    log_info(kNerLogModule, "[NER] 空文本，跳过");
    return std::nullopt;
  }
  if (auto found = extract_person_name(model, trimmed); found && *found) {
    log_info(kNerLogModule, "[NER] 原文命中: '{}'", **found);
    return *found;
  }
  // Names never include the label: only what follows it is a candidate.
  const std::string labelled = std::string(kNameLabel) + std::string(trimmed);
  auto retried = extract_person_name(model, labelled, kNameLabel.size());
  std::optional<std::string> name = retried ? std::move(*retried) : std::nullopt;
  log_info(kNerLogModule, "[NER] 上下文提示后结果: {}", optional_name_text(name));
  return name;
}

}  // namespace

std::vector<std::optional<std::string>> chinese_ner_extract_person_names(const std::vector<std::string>& texts) {
  const auto model = loaded_chinese_ner();
  if (!model) {
    log_warn(kNerLogModule, "[NER] chinese_ner 未加载，返回全 None");
    return std::vector<std::optional<std::string>>(texts.size());
  }
  log_info(kNerLogModule, "[NER] 开始批量抽取，人行数={}", texts.size());
  std::vector<std::optional<std::string>> names;
  names.reserve(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    names.push_back(name_of_text(*model, texts[i]));
    log_info(kNerLogModule, "[NER] 行 {} 输入='{}' 输出={}", i, texts[i], optional_name_text(names.back()));
  }
  log_info(kNerLogModule, "[NER] 批量抽取完成");
  return names;
}

}  // namespace engine

#include "person_names/chinese_ner.h"

#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "models/registry/gpu_recovery.h"
#include "person_names/ner_log.h"
#include "person_names/person_spans.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kModelId = "chinese_ner";
constexpr size_t kMaxTokens = 512;
constexpr int64_t kLabelCount = 9;

Ort::Value int64_tensor(const Ort::MemoryInfo& cpu, std::vector<int64_t>& values) {
  const std::array<int64_t, 2> shape{1, static_cast<int64_t>(values.size())};
  return Ort::Value::CreateTensor<int64_t>(cpu, values.data(), values.size(), shape.data(), shape.size());
}

// Index of the highest score; the first of equals wins, NaN never, and 0 when nothing beats -inf.
uint32_t best_label(int64_t k, auto&& score_of) {
  uint32_t best = 0;
  float best_score = -std::numeric_limits<float>::infinity();
  for (int64_t j = 0; j < k; ++j) {
    const float score = score_of(j);
    if (score > best_score) {
      best_score = score;
      best = static_cast<uint32_t>(j);
    }
  }
  return best;
}

std::expected<std::vector<uint32_t>, std::string> decode_logits(std::span<const float> values,
                                                                const std::vector<int64_t>& shape, size_t n) {
  log_info(kNerLogModule, "[NER] logits 维度: [{}]", fmt::join(shape, ", "));
  if (shape.size() != 3) return std::unexpected(fmt::format("中文 NER logits 维度异常: [{}]", fmt::join(shape, ", ")));
  const int64_t d1 = shape[1];
  const int64_t d2 = shape[2];
  const bool labels_in_middle = d1 == kLabelCount && d2 != kLabelCount;
  const int64_t s = labels_in_middle ? d2 : d1;
  const int64_t k = (d1 == kLabelCount || d2 == kLabelCount) ? kLabelCount : d2;
  if (s != static_cast<int64_t>(n)) {
    log_debug(kNerLogModule, "中文 NER seq 与 tokenizer 不一致: onnx_seq={} tok_seq={}", s, n);
  }
  const size_t m = std::min(static_cast<size_t>(std::max<int64_t>(s, 0)), n);
  std::vector<uint32_t> labels(m);
  for (size_t i = 0; i < m; ++i) {
    const auto token = static_cast<int64_t>(i);
    labels[i] = best_label(k, [&](int64_t j) {
      const int64_t at = labels_in_middle ? j * s + token : token * k + j;
      return at < static_cast<int64_t>(values.size()) ? values[static_cast<size_t>(at)] : std::nanf("");
    });
  }
  return labels;
}

}  // namespace

std::expected<std::shared_ptr<ChineseNer>, EngineError> load_chinese_ner(SessionSlot slot,
                                                                         const std::string& tokenizer_path) {
  auto tokenizer = BertTokenizer::from_file(tokenizer_path);
  if (!tokenizer) return std::unexpected(EngineError{fmt::format("加载 tokenizer 失败: {}", tokenizer.error()), {}});
  tokenizer->set_truncation(kMaxTokens);
  log_info(kNerLogModule, "✓ 中文 NER 模型加载成功");
  return std::make_shared<ChineseNer>(std::move(*tokenizer), std::move(slot));
}

std::expected<std::vector<uint32_t>, std::string> run_chinese_ner(SessionSlotCell& slot,
                                                                  std::span<const int64_t> input_ids) {
  return run_in_slot(slot, [&](ModelSession& session) -> std::expected<std::vector<uint32_t>, std::string> {
    std::vector<int64_t> ids(input_ids.begin(), input_ids.end());
    std::vector<int64_t> mask(ids.size(), 1);
    std::vector<int64_t> types(ids.size(), 0);
    const Ort::MemoryInfo cpu = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    const std::array<Ort::Value, 3> inputs{int64_tensor(cpu, ids), int64_tensor(cpu, mask), int64_tensor(cpu, types)};
    constexpr std::array<const char*, 3> kNames{"input_ids", "attention_mask", "token_type_ids"};
    if (session.output_name_ptrs().empty()) return std::unexpected("中文 NER 模型没有输出");
    auto outputs = session.run(kNames, inputs, session.output_name_ptrs().first(1));
    if (!outputs) return std::unexpected(std::move(outputs.error()));
    const Ort::Value& logits = outputs->front();
    if (!logits.IsTensor()) return std::unexpected("中文 NER 输出不是张量");
    const auto info = logits.GetTensorTypeAndShapeInfo();
    if (info.GetElementType() != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT) return std::unexpected("中文 NER 输出不是 f32");
    const std::span<const float> values(logits.GetTensorData<float>(), info.GetElementCount());
    return decode_logits(values, info.GetShape(), ids.size());
  });
}

std::expected<std::optional<std::string>, EngineError> extract_person_name(const ChineseNer& model,
                                                                           std::string_view text,
                                                                           size_t prefix_bytes) {
  log_info(kNerLogModule, "[NER] 输入文本: '{}'", text);
  auto encoding = model.tokenizer().encode(text, true);
  if (!encoding) return std::unexpected(EngineError{fmt::format("[NER] tokenizer.encode 失败: {}", encoding.error()), {}});
  if (encoding->ids.empty()) {
    log_info(kNerLogModule, "[NER] tokenizer 结果为空");
    return std::nullopt;
  }
  const size_t n = encoding->ids.size();
  log_info(kNerLogModule, "[NER] token 数: {}", n);
  const std::vector<int64_t> ids(encoding->ids.begin(), encoding->ids.end());
  auto labels = run_with_gpu_recovery(kModelId, [&] { return run_chinese_ner(*model.session_slot(), ids); });
  if (!labels) return std::unexpected(std::move(labels.error()));
  if (labels->size() > encoding->offsets.size()) {
    return std::unexpected(EngineError{
        fmt::format("[NER] offsets 长度不足: offsets_len={} take={}", encoding->offsets.size(), labels->size()), {}});
  }
  const auto spans = decode_person_spans(*labels, encoding->offsets);
  log_info(kNerLogModule, "[NER] 命中 PER span 数: {}", spans.size());
  auto name = pick_person_name(text, spans, prefix_bytes);
  log_info(kNerLogModule, "[NER] 结果: {}", optional_name_text(name));
  return name;
}

}  // namespace engine

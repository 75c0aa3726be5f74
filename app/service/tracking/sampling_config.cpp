#include "service/tracking/sampling_config.h"

#include <QRandomGenerator>

#include <limits>
#include <optional>

namespace {

// Crashes, errors, GPU failure reports and task outcomes are always kept, whatever the rules say.
bool isAlwaysKept(const QString& eventName) {
  return eventName == QLatin1String("app_crash") || eventName == QLatin1String("app_error") ||
         eventName == QLatin1String("onnx_gpu_infer_fail") || eventName.endsWith(QLatin1String("_task_finish"));
}

std::optional<int> integerMember(const TrackingJson& data, const char* key) {
  const auto it = data.find(key);
  if (it == data.end() || !it->is_number_integer()) return std::nullopt;
  const auto value = it->get<std::int64_t>();
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

SamplingConfig::SamplingConfig(std::function<double()> draw) : _draw(std::move(draw)) {
  if (!_draw) _draw = [] { return QRandomGenerator::global()->generateDouble(); };
}

bool SamplingConfig::shouldSample(const QString& eventName) const {
  if (isAlwaysKept(eventName) || _samplingRules.empty()) return true;
  for (const auto& rule : _samplingRules) {
    if (!matchWildcard(rule.pattern, eventName)) continue;
    if (rule.probability >= 1.0) return true;
    if (rule.probability <= 0.0) return false;
    return _draw() < rule.probability;
  }
  return true;
}

bool SamplingConfig::matchWildcard(const QString& pattern, const QString& eventName) {
  if (pattern == QLatin1String("*")) return true;
  if (pattern.startsWith(u'*')) return eventName.endsWith(QStringView(pattern).mid(1));
  if (pattern.endsWith(u'*')) return eventName.startsWith(QStringView(pattern).chopped(1));
  return pattern == eventName;
}

std::expected<void, QString> SamplingConfig::updateFromRemote(const TrackingJson& data) {
  if (!data.is_object()) return std::unexpected(QStringLiteral("configuration data is not a JSON object"));
  std::optional<std::vector<TrackingSamplingRule>> rules;
  if (const auto it = data.find("sampling_rules"); it != data.end() && it->is_object()) {
    rules.emplace();
    for (const auto& [pattern, probability] : it->items()) {
      if (!probability.is_number())
        return std::unexpected(QStringLiteral("sampling rule \"%1\" has a probability that is not a number: %2")
                                   .arg(QString::fromStdString(pattern), QString::fromStdString(probability.dump())));
      rules->push_back({QString::fromStdString(pattern), probability.get<double>()});
    }
  }
  if (rules) _samplingRules = std::move(*rules);
  if (const auto interval = integerMember(data, "flush_interval_sec")) _flushIntervalSec = *interval;
  if (const auto batch = integerMember(data, "batch_size")) _batchSize = *batch;
  return {};
}

// Which events telemetry keeps, and the upload pace. Starts with the defaults at every run; the remote
// configuration of "/logs/config" may replace them for the rest of the run.
#pragma once

#include <QString>

#include <expected>
#include <functional>
#include <vector>

#include "app_export.h"
#include "service/tracking/tracking_json.h"

struct TrackingSamplingRule {
  QString pattern;     // "*", "prefix*", "*suffix" or an exact name
  double probability;  // chance of keeping a matching event; 1 or more always, 0 or less never
};

class APP_EXPORT SamplingConfig {
 public:
  // `draw` gives a uniform random number in [0, 1); tests pass a scripted one.
  explicit SamplingConfig(std::function<double()> draw = {});

  // In the order the service listed them; the first rule that matches decides.
  const std::vector<TrackingSamplingRule>& samplingRules() const { return _samplingRules; }
  int flushIntervalSec() const { return _flushIntervalSec; }
  int batchSize() const { return _batchSize; }

  bool shouldSample(const QString& eventName) const;
  static bool matchWildcard(const QString& pattern, const QString& eventName);

  // Applies the "data" of a configuration answer: "sampling_rules" (an object from pattern to probability)
  // replaces the rules wholesale, the integers "flush_interval_sec" and "batch_size" replace theirs, and
  // members of other types are ignored. A rule whose probability is not a number fails the whole update
  // and changes nothing.
  std::expected<void, QString> updateFromRemote(const TrackingJson& data);

 private:
  std::function<double()> _draw;
  std::vector<TrackingSamplingRule> _samplingRules;
  int _flushIntervalSec = 30;
  int _batchSize = 100;
};

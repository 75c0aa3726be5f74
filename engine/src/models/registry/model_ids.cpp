#include "models/registry/model_ids.h"

#include <algorithm>

namespace engine {

bool is_basic_model_id(std::string_view model_id) { return std::ranges::find(kBasicModelIds, model_id) != kBasicModelIds.end(); }

bool is_deferred_model_id(std::string_view model_id) {
  return std::ranges::find(kDeferredModelIds, model_id) != kDeferredModelIds.end();
}

bool is_feature_model_id(std::string_view model_id) {
  return std::ranges::find(kFeatureModelIds, model_id) != kFeatureModelIds.end();
}

}  // namespace engine

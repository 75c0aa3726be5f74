// A model output shorter than its contract is the model's coded inference error, never retried.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "portrait_retouching/shared/model_output_check.h"
#include "runtime/ai_engine_error.h"

namespace engine {
namespace {

TEST(RequireModelOutput, ShortAndEmptyOutputsAreMalformedOutputsOfTheModel) {
  const std::vector<float> three(3, 0.0f);
  EXPECT_TRUE(require_model_output("fbbr", three, 3));
  EXPECT_TRUE(require_model_output("fbbr", three, 2));
  for (const auto& [values, needed] : std::vector<std::pair<std::vector<float>, std::size_t>>{{three, 4}, {{}, 1}}) {
    const auto check = require_model_output("fbbr", values, needed);
    ASSERT_FALSE(check);
    EXPECT_TRUE(check.error().message.starts_with("[AI_ENGINE_INFERENCE_FAILED:cause=model_output:model=fbbr]"))
        << check.error().message;
    EXPECT_TRUE(is_not_provider_failure(check.error().message));
  }
}

}  // namespace
}  // namespace engine

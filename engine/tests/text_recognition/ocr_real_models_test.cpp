// The real PP-OCR models that set-up fetches, on photos of badges and signs rendered here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "models/registry/model_lifecycle.h"
#include "support/bridge_call.h"
#include "support/image_fixtures.h"
#include "text_recognition/real_ocr_fixture.h"

namespace engine {
namespace {

using bridge::FunctionId;
using Texts = std::vector<std::string>;

// Each test gets freshly loaded real models and releases them afterwards. Where a model or the
// font is absent the tests are skipped, not failed, since neither is part of the sources.
class OcrRealModelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto missing = testing::real_ocr_missing()) GTEST_SKIP() << *missing;
    testing::RecordingPort::instance().install();
    release_text_recognition();
    const Bytes reply = testing::load_real_ocr();
    // A fatal failure here keeps the test body from running, so a load error is reported once with
    // its text.
    ASSERT_EQ(reply, Bytes{0}) << testing::text_of(reply);
  }
  void TearDown() override { release_text_recognition(); }

  using Bytes = testing::Bytes;
  testing::TempFolder folder_;
};

TEST_F(OcrRealModelsTest, NamesOnBadgesAndSignsAreRead) {
  for (const auto& c : testing::badge_photos()) {
    const std::string path = testing::write_badge_photo(folder_, c);
    for (bool fast : {false, true}) {
      const Bytes reply = testing::call(FunctionId::ocr_detect, path, fast);
      // The kind is checked before decoding, because an error reply holds a String and not a list.
      ASSERT_EQ(reply.at(0), 0) << c.name << ": " << testing::text_of(reply);
      const Texts read = testing::result_of<Texts>(reply);
      for (const auto& text : c.texts) {
        // Each expected text must be one whole entry of the result. Extra entries and their order
        // do not matter.
        EXPECT_NE(std::ranges::find(read, text), read.end()) << c.name << " fast=" << fast << ": " << text << " not in "
                                                             << ::testing::PrintToString(read);
      }
    }
  }
}

}  // namespace
}  // namespace engine

// Texts from the app: super-resolution keys and trimmed ids.
#include <gtest/gtest.h>

#include <string>

#include "models/sr_scale_key.h"
#include "runtime/unicode_whitespace.h"

namespace engine::testing {
namespace {

TEST(SrScaleKey, TheEndingNamesTheScale) {
  struct Case {
    std::string key;
    bool is_x4;
  };
  // Forward slashes, backslashes and longer leading paths must lead to the same answer, because
  // the end of the key decides.
  for (const Case& c : {Case{"real_esrgan/RealESRGAN_x4.onnx", true}, Case{"real_esrgan/RealESRGAN_x2.onnx", false},
                        Case{"models/real_esrgan/RealESRGAN_x4.onnx", true},
                        Case{"real_esrgan\\RealESRGAN_x2.onnx", false},
                        Case{"C:\\models\\real_esrgan\\RealESRGAN_x4.onnx", true}}) {
    SCOPED_TRACE(c.key);
    // Comparing an expected with a plain bool is true only when it holds a value, so an error
    // fails the false cases too.
    EXPECT_EQ(sr_scale_from_relative_key(c.key), c.is_x4);
  }
}

TEST(SrScaleKey, OtherKeysFailQuotingTheKeyAsGiven) {
  struct Case {
    std::string key;
    std::string quoted;
  };
  // An unknown scale, an empty key, a missing folder and a trailing suffix are refused. In the
  // quoted text a backslash, a quote and a newline are escaped, while the Chinese characters stay
  // readable.
  for (const Case& c : {Case{"real_esrgan/RealESRGAN_x3.onnx", "\"real_esrgan/RealESRGAN_x3.onnx\""},
                        Case{"", "\"\""},
                        Case{"RealESRGAN_x4.onnx", "\"RealESRGAN_x4.onnx\""},
                        Case{"a\\b \"超分\"\n", "\"a\\\\b \\\"超分\\\"\\n\""},
                        Case{"real_esrgan/RealESRGAN_x4.onnx.bak", "\"real_esrgan/RealESRGAN_x4.onnx.bak\""}}) {
    SCOPED_TRACE(c.key);
    using Outcome = std::expected<bool, std::string>;
    // The whole message is compared, so a change of its wording has to be made here as well.
    EXPECT_EQ(sr_scale_from_relative_key(c.key),
              Outcome(std::unexpect, "relative_key 须为 real_esrgan/RealESRGAN_x2.onnx 或 RealESRGAN_x4.onnx，实际 " + c.quoted));
  }
}

TEST(UnicodeWhitespace, TrimsBothEndsOnly) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  // The ideographic space, no-break space, paragraph separator and U+0085 count as whitespace and
  // take several bytes in UTF-8, so they must go as whole characters. The zero-width space U+200B
  // has no White_Space property and stays.
  for (const Case& c : {Case{"  rtmpose\n", "rtmpose"}, Case{"\t\u3000face_mesh\u00a0\u2029", "face_mesh"},
                        Case{"a b", "a b"}, Case{" \r\n ", ""}, Case{"", ""}, Case{"\u200bx", "\u200bx"},
                        Case{"x\u0085", "x"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(trim_unicode_whitespace(c.text), c.trimmed);
  }
}

}  // namespace
}  // namespace engine::testing

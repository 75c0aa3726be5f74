// Files that lie about their sizes or end early: every allocation a file's declared size asks for is held
// to the 512 MiB limit, and truncated or corrupted files give errors, never crashes.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "psd_template/parse_psd_template.h"
#include "psd_template/psd_template_fixtures.h"
#include "psd_template/psd_test_writer.h"
#include "psd_template/render_psd_jigsaw.h"
#include "support/image_fixtures.h"

namespace engine {
namespace {

using testing::Bytes;

constexpr std::string_view kLimitMessage = "PSD 内存需求超出上限: ";
// The first layer record (the bottom-most layer) starts after the header (26), the colour mode data and
// image resources lengths (4 + 4), the layer section and layer info lengths (4 + 4) and the count (2).
constexpr size_t kFirstRecord = 44;

void put_u32_at(Bytes& bytes, size_t offset, uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[offset + k] = static_cast<uint8_t>(value >> (24 - 8 * k));
}

// A 4 × 4 canvas whose only layer is a 1 × 1 slot layer.
testing::TestPsd one_slot(bool hidden) {
  testing::TestPsd psd;
  psd.width = 4;
  psd.height = 4;
  testing::TestLayer slot = testing::solid_layer("照片", {0, 0, 1, 1}, 1, 2, 3);
  slot.hidden = hidden;
  psd.layers.push_back(slot);
  psd.merged_rgba = testing::solid_rgba(4, 4, 0, 0, 0);
  return psd;
}

class PsdUntrustedInputTest : public ::testing::Test {
 protected:
  std::expected<bridge::PsdTemplateParseResult, EngineError> parse(const Bytes& bytes) {
    return parse_psd_template(folder_.write("template.psd", bytes));
  }
  testing::TempFolder folder_;
};

TEST_F(PsdUntrustedInputTest, DeclaredSizesBeyondTheAllocationLimitAreRefusedBeforeAllocating) {
  const struct {
    const char* label;
    bool hidden_slot;
    void (*edit)(Bytes&);
    const char* what;
  } cases[] = {
      // A layer claiming 60000 × 30000 pixels with almost no data.
      {"layer bounds", false,
       [](Bytes& b) {
         put_u32_at(b, kFirstRecord + 8, 30000);
         put_u32_at(b, kFirstRecord + 12, 60000);
       },
       "图层像素"},
      // A hidden, empty-looking slot whose bounds give a 60000 × 30000 mask.
      {"slot mask", true,
       [](Bytes& b) {
         put_u32_at(b, kFirstRecord + 8, 30000);
         put_u32_at(b, kFirstRecord + 12, 60000);
       },
       "照片位蒙版"},
      // The largest canvas the header allows: 30000 × 30000 RGBA is 3.6 GB.
      {"canvas", false,
       [](Bytes& b) {
         put_u32_at(b, 14, 30000);
         put_u32_at(b, 18, 30000);
       },
       "图层合成画布"},
  };
  for (const auto& c : cases) {
    Bytes bytes = testing::write_psd(one_slot(c.hidden_slot));
    c.edit(bytes);
    const auto result = parse(bytes);
    ASSERT_FALSE(result.has_value()) << c.label;
    EXPECT_TRUE(result.error().message.starts_with(std::string(kLimitMessage) + c.what))
        << c.label << ": " << result.error().text();
  }
}

TEST_F(PsdUntrustedInputTest, AHugeMergedImageIsRefusedWhenNoSlotNeedsTheCanvas) {
  testing::TestPsd psd = one_slot(false);
  psd.layers[0].name = "背景";
  Bytes bytes = testing::write_psd(psd);
  put_u32_at(bytes, 14, 30000);
  put_u32_at(bytes, 18, 20000);
  const auto result = parse(bytes);
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().message.starts_with(std::string(kLimitMessage) + "合并图像")) << result.error().text();
}

TEST_F(PsdUntrustedInputTest, AnExportSizeBeyondTheLimitIsRefused) {
  const std::string path = folder_.write("template.psd", testing::write_psd(one_slot(false)));
  const auto result = render_psd_jigsaw(path, {}, 100000, 100000);
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().message.starts_with(std::string(kLimitMessage) + "拼图输出")) << result.error().text();
}

TEST_F(PsdUntrustedInputTest, EveryTruncationFailsWithAMessage) {
  const Bytes full = testing::write_psd(testing::varied_template());
  ASSERT_TRUE(parse(full).has_value());
  for (size_t length = 0; length < full.size(); ++length) {
    const auto result = parse_psd_template_bytes(std::span(full).first(length), "template.psd");
    ASSERT_FALSE(result.has_value()) << "truncated to " << length << " bytes";
    EXPECT_FALSE(result.error().message.empty()) << "truncated to " << length << " bytes";
  }
}

TEST_F(PsdUntrustedInputTest, ByteFlipsGiveAResultOrAMessageNeverACrash) {
  const Bytes full = testing::write_psd(testing::varied_template());
  size_t failures = 0;
  for (size_t offset = 0; offset < full.size(); ++offset) {
    for (const uint8_t flip : {uint8_t{0xFF}, uint8_t{0x01}}) {
      Bytes bytes = full;
      bytes[offset] ^= flip;
      const auto result = parse_psd_template_bytes(bytes, "template.psd");
      if (result) continue;
      ++failures;
      EXPECT_FALSE(result.error().message.empty()) << "flip " << int{flip} << " at " << offset;
    }
  }
  // Flips in the signature, version and section lengths must be caught.
  EXPECT_GT(failures, 10u);
}

}  // namespace
}  // namespace engine

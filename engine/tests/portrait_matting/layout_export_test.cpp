/*
 * Checks print sheets and single id photo tiles, from laying out cells in memory to the JPEG
 * written to disk. The drawing tests use flat tiles without a model, so pixels can be compared
 * exactly; the export tests run a drawn photo through the matting model and read the file back.
 * They also fix the order of refusals: cell lists are checked before the photo is read, and a size
 * beyond the memory budget is refused before an output file exists.
 */
#include "portrait_matting/layout_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sys/resource.h>

#include "image/open_image.h"
#include "portrait_matting/matting_test_support.h"
#include "support/file_size_limit.h"

namespace engine {
namespace {

using testing::DrawnShape;

// In the 300 × 300 photo the person is taller than wide, so a turned tile can be told from an
// upright one.
constexpr DrawnShape kSheetPerson{60, 40, 180, 220};

Rgb8Image read_back(const std::string& path) {
  auto decoded = open_image(path);
  EXPECT_TRUE(decoded) << path;
  return decoded ? to_rgb8(std::move(*decoded)) : Rgb8Image{};
}

// Returns void because ASSERT_NE leaves the function without a value.
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// Compares the exact grey, so it is meant for sheets still in memory: JPEG coding would shift the
// values. The test tiles use other greys, 90 and 40, to stay distinct from a line.
bool is_cut_line(const Rgb8Image& sheet, uint32_t x, uint32_t y) {
  const uint8_t* p = &sheet.pixels[(size_t{y} * sheet.width + x) * 3];
  return p[0] == 200 && p[1] == 200 && p[2] == 200;
}

Rgb8Image plain_tile(uint32_t width, uint32_t height, uint8_t value) {
  return Rgb8Image{width, height, std::vector<uint8_t>(size_t{width} * height * 3, value)};
}

// Each cell gives a line at its start and one at start plus tile size: 55 and 468, 504 and 917,
// and so on. The last right edge, 1402 + 413 = 1815, is off the 1795 wide sheet and gets none. The
// four equal ys share the lines at 23 and 602.
TEST(MattingPrintSheet, CutLinesLieAtEveryDistinctCellEdgeOnTheSheet) {
  const SheetLayout layout{1795, 1205, {55, 504, 953, 1402}, {23, 23, 23, 23}, true};
  const Rgb8Image sheet = render_print_sheet(plain_tile(413, 579, 90), layout);
  std::set<uint32_t> vertical;
  for (uint32_t x = 0; x < sheet.width; ++x) {
    if (is_cut_line(sheet, x, 1100)) vertical.insert(x);
  }
  EXPECT_EQ(vertical, (std::set<uint32_t>{55, 468, 504, 917, 953, 1366, 1402}));
  std::set<uint32_t> horizontal;
  for (uint32_t y = 0; y < sheet.height; ++y) {
    // Column 1700 runs through the fourth tile, so the line at 23 is found only if it is drawn
    // over the tile.
    if (is_cut_line(sheet, 1700, y)) horizontal.insert(y);
  }
  EXPECT_EQ(horizontal, (std::set<uint32_t>{23, 602}));
  EXPECT_EQ(sheet.pixels[(size_t{300} * 1795 + 300) * 3], 90) << "a tile";
  EXPECT_EQ(sheet.pixels[(size_t{1100} * 1795 + 10) * 3], 255) << "white paper";
}

// The tile is moved to x = 0, but its lines keep the requested edges: −5 is off the sheet and
// dropped, while −5 + 30 = 25 is drawn across the tile.
TEST(MattingPrintSheet, ANegativeCellSitsAtZeroWithoutItsLine) {
  const SheetLayout layout{100, 80, {-5}, {10}, true};
  const Rgb8Image sheet = render_print_sheet(plain_tile(30, 20, 40), layout);
  EXPECT_EQ(sheet.pixels[(size_t{15} * 100 + 0) * 3], 40) << "the tile starts at x = 0";
  EXPECT_EQ(sheet.pixels[(size_t{15} * 100 + 29) * 3], 40);
  EXPECT_EQ(sheet.pixels[(size_t{15} * 100 + 31) * 3], 255);
  EXPECT_TRUE(is_cut_line(sheet, 25, 50)) << "the far edge at −5 + 30";
  EXPECT_FALSE(is_cut_line(sheet, 0, 50));
  EXPECT_TRUE(is_cut_line(sheet, 50, 10));
  EXPECT_TRUE(is_cut_line(sheet, 50, 30));
}

TEST(MattingPrintSheet, ATurnedTileHasItsTopFacingLeft) {
  Rgb8Image tile = plain_tile(4, 6, 0);
  tile.pixels[(size_t{0} * 4 + 3) * 3] = 255;  // the top-right corner
  const Rgb8Image turned = rotate_counter_clockwise(tile);
  ASSERT_EQ(turned.width, 6u);
  ASSERT_EQ(turned.height, 4u);
  EXPECT_EQ(turned.pixels[0], 255) << "the top-right corner goes to the top left";
  size_t lit = 0;
  for (size_t i = 0; i < turned.pixels.size(); i += 3) lit += turned.pixels[i] == 255;
  // Exactly one lit pixel shows that the corner was moved, not copied twice.
  EXPECT_EQ(lit, 1u);
}

class MattingLayoutExportTest : public testing::ModelRuntimeTest {
 protected:
  std::string photo() const {
    return testing::write_png_photo(folder_.path() / "person.png", testing::shape_photo(300, 300, kSheetPerson));
  }
  // A valid request that tests copy and then spoil in one respect. Four upright 413 × 579 cells
  // stand side by side on the paper, at 300 dpi.
  SheetRequest sheet(const std::string& input, const std::string& output) const {
    return SheetRequest{input, output, 98, std::nullopt, {}, {1795, 1205, {55, 504, 953, 1402}, {23, 23, 23, 23}, true},
                        413, 579, false, 300};
  }
  std::string out(const std::string& name) const { return (folder_.path() / name).string(); }
  testing::TempFolder folder_;
};

TEST_F(MattingLayoutExportTest, ASheetHasThePapersSizeAt300DpiAndRotatedTilesTurn) {
  testing::load_matting_model();
  const MattingMemory memory = testing::ample_memory();
  ASSERT_EQ(*export_print_sheet(sheet(photo(), out("sheet.jpg")), memory), "Id photo layout export completed");
  EXPECT_EQ(testing::pillow_summary(out("sheet.jpg")), "JPEG RGB 1795 1205 300 300");
  SheetRequest rotated = sheet(photo(), out("rotated.jpg"));
  // The photo size stays 413 × 579; the turn swaps the sides on the sheet. With its cell at (20,
  // 30) the tile covers columns 20 to 598 and rows 30 to 442.
  rotated.photo_rotated = true;
  rotated.layout.cell_xs = {20};
  rotated.layout.cell_ys = {30};
  ASSERT_TRUE(export_print_sheet(rotated, memory));
  const Rgb8Image file = read_back(out("rotated.jpg"));
  ASSERT_EQ(file.width, 1795u);
  // The 579 × 413 turned tile: the person, drawn tall, now lies on its side (wider than high).
  auto bright = [&](uint32_t x, uint32_t y) { return file.pixels[(size_t{y} * 1795 + x) * 3] > 150; };
  uint32_t run_x = 0;
  uint32_t run_y = 0;
  // Starts one pixel inside the tile, since the cut line's grey of 200 would pass the threshold of
  // 150. The row scanned is the middle of the turned tile.
  for (uint32_t x = 21; x < 599; ++x) run_x += bright(x, 30 + 413 / 2);
  for (uint32_t y = 31; y < 443; ++y) run_y += bright(20 + 579 / 2, y);
  EXPECT_GT(run_x, run_y) << "the tall person lies across the turned tile";
  // Counter-clockwise: the photo's top (the person's top edge at 40 of 300) faces left.
  const uint32_t first_bright = [&] {
    for (uint32_t x = 21; x < 599; ++x) if (bright(x, 30 + 413 / 2)) return x;
    // One past the tile's last column; with no bright pixel found, the bound of 115 below fails.
    return 599u;
  }();
  EXPECT_LT(first_bright - 20, 579u * 60 / 300) << "the top of the person lies near the left edge";
}

// The photo does not exist and no model is loaded here, so getting the cell message proves that
// the lists are checked first. Lists of unequal length are refused, and so are two empty ones,
// although their lengths agree.
TEST_F(MattingLayoutExportTest, CellListsAreCheckedBeforeThePhotoIsRead) {
  SheetRequest uneven = sheet("/no/such/photo.png", out("x.jpg"));
  uneven.layout.cell_ys = {23};
  EXPECT_EQ(export_print_sheet(uneven, testing::ample_memory()).error().message, "拼版单元坐标无效");
  SheetRequest empty = sheet("/no/such/photo.png", out("x.jpg"));
  empty.layout.cell_xs.clear();
  empty.layout.cell_ys.clear();
  EXPECT_EQ(export_print_sheet(empty, testing::ample_memory()).error().message, "拼版单元坐标无效");
}

TEST_F(MattingLayoutExportTest, SheetAndTileSizesBeyondTheBudgetAreRefusedWithTheCodeWord) {
  testing::load_matting_model();
  const MattingMemory small = testing::fixed_memory(2 * testing::kMattingGiB, 2 * testing::kMattingGiB);
  SheetRequest huge_paper = sheet(photo(), out("paper.jpg"));
  // 30000 × 30000 × 3 bytes is 2.7 billion, more than the 2 GiB allowed for the sheet's pixels
  // alone.
  huge_paper.layout.paper_width = 30000;
  huge_paper.layout.paper_height = 30000;
  SheetRequest huge_tile = sheet(photo(), out("tile.jpg"));
  // The pixel count, 1.6e19, still fits in 64 bits, but three bytes for each pixel do not. An
  // estimate that wrapped round could look small and let the request through.
  huge_tile.photo_width = 4000000000u;
  huge_tile.photo_height = 4000000000u;
  for (const SheetRequest& request : {huge_paper, huge_tile}) {
    const auto refused = export_print_sheet(request, small);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message.starts_with("PORTRAIT_MATTING_INSUFFICIENT_MEMORY: ")) << refused.error().message;
    EXPECT_FALSE(std::filesystem::exists(request.output_path));
  }
  const auto tile = render_id_photo_tile(photo(), std::nullopt, {}, {98, 20000, 20000, 300}, small);
  ASSERT_FALSE(tile);
  EXPECT_TRUE(tile.error().message.starts_with("PORTRAIT_MATTING_INSUFFICIENT_MEMORY: tile=20000x20000"));
  const Rgba8Image cutout = testing::shape_cutout(100, 100, {20, 20, 50, 50});
  const auto from_rgba = render_id_photo_tile_from_rgba(cutout.pixels, 100, 100, {}, {98, 8000, 8000, 300}, small);
  ASSERT_FALSE(from_rgba);
  EXPECT_TRUE(from_rgba.error().message.starts_with("PORTRAIT_MATTING_INSUFFICIENT_MEMORY: tile=8000x8000"));
}

TEST_F(MattingLayoutExportTest, AFailedSheetWriteLeavesNoTruncatedFile) {
  testing::load_matting_model();
  const std::string target = out("limited.jpg");
  // Written before the limit starts, because the limit would cut this PNG short too.
  const std::string input = photo();
  {
    const testing::FileSizeLimit limit(4096);
    const auto failed = export_print_sheet(sheet(input, target), testing::ample_memory());
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().message.starts_with("无法保存图像 " + target + ": ")) << failed.error().message;
  }
  EXPECT_FALSE(std::filesystem::exists(target));
  // A temporary file under another name would also count as left behind; only the input PNG may
  // remain.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    EXPECT_EQ(entry.path().extension(), ".png") << "left behind: " << entry.path();
  }
}

TEST_F(MattingLayoutExportTest, TilesFromRgbaHaveTheTileSizeAndDensity) {
  const Rgba8Image cutout = testing::shape_cutout(100, 100, {20, 20, 50, 50});
  const MattingMemory memory = testing::ample_memory();
  const auto tile = render_id_photo_tile_from_rgba(cutout.pixels, 100, 100, {}, {98, 413, 579, 300}, memory);
  ASSERT_TRUE(tile) << tile.error().text();
  const std::string path = out("tile.jpg");
  write_bytes(path, *tile);
  EXPECT_EQ(testing::pillow_summary(path), "JPEG RGB 413 579 300 300");
  // Zero width, height and density are each raised to 1 instead of being refused.
  const auto one = render_id_photo_tile_from_rgba(cutout.pixels, 100, 100, {}, {98, 0, 0, 0}, memory);
  ASSERT_TRUE(one);
  write_bytes(out("one.jpg"), *one);
  EXPECT_EQ(testing::pillow_summary(out("one.jpg")), "JPEG RGB 1 1 1 1");
  struct Bad {
    size_t bytes;
    uint32_t width, height;
    std::string text;
  };
  // 39999 is one byte short of 100 × 100 × 4. In the other two rows the empty buffer would pass a
  // plain length check: 0 × 100 needs no bytes, and 2^31 × 2^31 × 4 is 2^64, which wraps to 0.
  // Zero sides and overflow therefore need their own checks before the lengths are compared.
  const Bad bad[] = {{39999, 100, 100, "预览 RGBA 字节长度不匹配"},
                     {0, 0, 100, "预览 RGBA 尺寸无效"},
                     {0, 0x80000000u, 0x80000000u, "预览 RGBA 尺寸溢出"}};
  for (const Bad& b : bad) {
    const auto refused =
        render_id_photo_tile_from_rgba(std::vector<uint8_t>(b.bytes), b.width, b.height, {}, {98, 10, 10, 300}, memory);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, b.text);
  }
}

TEST_F(MattingLayoutExportTest, ATileFromAFileHasExactlyTheTileSizeAndNeedsTheModel) {
  const MattingMemory memory = testing::ample_memory();
  // Runs before the model is loaded; the same photo succeeds once it is. The photo is square, so
  // the tile size must come from the request and not from the input's shape.
  EXPECT_EQ(render_id_photo_tile(photo(), std::nullopt, {}, {98, 413, 579, 300}, memory).error().message,
            "人像抠图模型未加载");
  testing::load_matting_model();
  const auto tile = render_id_photo_tile(photo(), 0.5f, {}, {98, 413, 579, 300}, memory);
  ASSERT_TRUE(tile) << tile.error().text();
  const std::string path = out("file_tile.jpg");
  write_bytes(path, *tile);
  EXPECT_EQ(testing::pillow_summary(path), "JPEG RGB 413 579 300 300");
}

}  // namespace
}  // namespace engine

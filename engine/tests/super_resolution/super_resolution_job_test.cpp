/*
 * Runs the whole job on real files: the photo is read, enlarged in bands, encoded by the output
 * name's extension and written, with progress reported on the way. Most tests call the job
 * directly through run() or with their own memory figure, upscaler and stop check. The others go
 * through the bridge function, which sends progress to a port and keeps the outcome in a slot
 * shared by the process, to be taken once. Because the slot, the port and the loaded model outlive
 * a call, the tests have to leave them clean for the next one.
 */
#include "super_resolution/super_resolution_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "bridge/bridge_reader.h"
#include "models/model_runtime_fixture.h"
#include "super_resolution/sr_test_support.h"
#include "super_resolution/super_resolution_bridge_functions.h"
#include "support/exif_fixtures.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/open_image.h"
#include "image/png_encode.h"
#include "support/other_decoder.h"
#include "support/outside_command.h"
#include "support/recording_port.h"

namespace engine {
namespace {

constexpr uint16_t kPixelXDimension = 0xA002;
constexpr uint16_t kPixelYDimension = 0xA003;

// Gives each test its own folder, an installed recording port and an empty result slot.
class SuperResolutionJobTest : public testing::ModelRuntimeTest {
 protected:
  // The base SetUp runs first, before anything here touches the engine. The port is installed
  // before a test can ask it for a new one.
  void SetUp() override {
    testing::ModelRuntimeTest::SetUp();
    testing::RecordingPort::instance().install();
    (void)take_super_resolve_image_result();  // no outcome of an earlier test
  }

  // A JPEG with a camera make and the old pixel dimensions in its EXIF block.
  std::string photo_with_exif(uint32_t width, uint32_t height) const {
    const auto jpeg = encode_jpeg_turbo(testing::varied_rgb8(width, height), 0, 95);
    // The dimensions written here are those of the small photo, so a job that copied the block
    // unchanged would be caught by the dimension check on the output.
    const auto block = testing::little_endian_exif(
        {{testing::le_ascii(0x010F, "Maker")},
         {testing::le_long(kPixelXDimension, width), testing::le_long(kPixelYDimension, height)},
         {},
         {},
         {}});
    return testing::write_test_file(folder_.path() / "photo.jpg", testing::jpeg_with_exif(*jpeg, block));
  }
  std::string output(const std::string& name) const { return (folder_.path() / name).string(); }

  static std::expected<std::string, EngineError> run(const std::string& input, const std::string& out, uint32_t scale,
                                                     const SrProgress& progress = {}) {
    // 16 GiB is a fixed answer, so the test machine's real memory has no influence; the quality is
    // 98.
    return run_super_resolution_job({input, out, scale, 98}, progress, [] { return 16 * testing::kGiB; });
  }

  testing::TempFolder folder_;
};

// Goes through both entrances. The direct job returns the error itself, while the bridge function
// succeeds and keeps the error in the slot.
TEST_F(SuperResolutionJobTest, RefusesAnUnsupportedScaleBeforeLookingForTheModel) {
  // No model is loaded: the scale's message comes first.
  const auto outcome = run("missing.jpg", output("out.jpg"), 3);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().message, "不支持的放大倍数: 3，仅支持 2 或 4");

  ASSERT_TRUE(super_resolve_image_with_progress("missing.jpg", output("out.jpg"), 3, 98,
                                                ProgressSinkOf<bridge::ClusterProgress>(
                                                    testing::RecordingPort::instance().new_port())));
  const auto kept = take_super_resolve_image_result();
  ASSERT_TRUE(kept);
  // A failed job is still a kept result: a marker line comes first and the message follows after
  // the line break. Only an empty slot answers the take with an error.
  EXPECT_EQ(*kept, "__vx_super_resolution_error__\n不支持的放大倍数: 3，仅支持 2 或 4");
  const auto again = take_super_resolve_image_result();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, "no super resolution result available");
}

// Each call has several things wrong and the message shows which check came first. The calls then
// remove one obstacle at a time: a model is loaded, the name becomes a supported one, the photo
// exists, and only the scale is left to complain about.
TEST_F(SuperResolutionJobTest, ChecksTheModelThenTheNameThenThePhotoThenTheModelsScale) {
  EXPECT_EQ(run("missing.jpg", output("out.jpg"), 2).error().message, "超分模型未加载");
  testing::load_x2_model();
  // The photo is missing and ×4 does not match the loaded ×2 model, yet the name is what gets
  // reported.
  EXPECT_EQ(run("missing.jpg", output("out.webp"), 4).error().message,
            "不支持的输出图片格式: .webp，请使用 .jpg、.jpeg 或 .png");
  // The photo is decoded before the model's scale is compared.
  EXPECT_NE(run("missing.jpg", output("out.jpg"), 4).error().message.find("missing.jpg"), std::string::npos);
  const auto mismatch = run(photo_with_exif(40, 30), output("out.jpg"), 4);
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(mismatch.error().message, "已加载 RealESRGAN 2×，与所选 4× 不一致");
  // The refused job must not have created its output.
  EXPECT_FALSE(std::filesystem::exists(output("out.jpg")));
}

// Checks the written file with a separate reader, so an error shared by the engine's own encoder
// and decoder cannot hide.
TEST_F(SuperResolutionJobTest, WritesAJpegWithTheSourcesExifAndTheNewDimensions) {
  testing::load_x4_model();
  const std::string input = photo_with_exif(80, 60);
  std::vector<double> fractions;
  std::vector<std::string> messages;
  // Messages and fractions are gathered together, so the last entry of each belongs to the same
  // report.
  const auto outcome = run(input, output("big.jpg"), 4, [&](std::string_view message, double fraction) {
    messages.emplace_back(message);
    fractions.push_back(fraction);
  });
  ASSERT_TRUE(outcome) << outcome.error().text();
  EXPECT_EQ(*outcome, "Super resolution completed");
  for (double fraction : fractions) {
    EXPECT_GE(fraction, 0.0);
    EXPECT_LE(fraction, 1.0);
  }
  EXPECT_EQ(messages.front(), "正在读取图片");
  EXPECT_EQ(messages.back(), "完成");
  EXPECT_EQ(fractions.back(), 1.0);

  // Prints format, size, the camera make and the two pixel dimensions from the EXIF block. 80 × 60
  // at ×4 has to show 320 and 240 in both places.
  const std::string script =
      "from PIL import Image; import sys; im = Image.open(sys.argv[1]); e = im.getexif(); x = e.get_ifd(0x8769); "
      "print(im.format, im.size[0], im.size[1], e.get(0x010F), x.get(0xA002), x.get(0xA003))";
  const auto seen = testing::run_outside_command("/usr/bin/python3 -c " + testing::shell_quoted(script) + " " +
                                                 testing::shell_quoted(output("big.jpg")));
  ASSERT_EQ(seen.exit_code, 0) << seen.output;
  EXPECT_EQ(seen.output, "JPEG 320 240 Maker 320 240\n");
  // The folder should hold just the source and the result, both .jpg, so a leftover temporary file
  // with another extension is noticed.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    EXPECT_TRUE(entry.path().extension() == ".jpg") << "left behind: " << entry.path();
  }
}

// PNG is lossless, so the pixels can be held against the replication. The upper-case extension has
// to be recognised too, and 33 × 21 gives odd sides on the way in.
TEST_F(SuperResolutionJobTest, APngNameGetsAPngOfTheExactReplication) {
  testing::load_x2_model();
  const Rgb8Image photo = testing::varied_rgb8(33, 21);
  const auto png = encode_png(to_decoded_image(copy_rgb8(photo)));
  const auto outcome = run(testing::write_test_file(folder_.path() / "photo.png", *png), output("big.PNG"), 2);
  ASSERT_TRUE(outcome) << outcome.error().text();
  const auto seen = testing::decode_with_other_decoder(output("big.PNG"), testing::OtherDecoderPixels::every_pixel);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->format, "PNG");
  EXPECT_TRUE(testing::pixels_within(*seen, testing::pixel_replication(photo, 2).pixels, 3, {1, 1.0}));
}

// Rows go to the JPEG encoder while later bands are still being made. The file must match, byte
// for byte, an encode of the finished picture in one go, so the way the rows are split must leave
// no trace.
TEST_F(SuperResolutionJobTest, AJpegWrittenWhileTheBandsAreMadeHasTheBytesOfTheWholeEnlargementsEncode) {
  testing::load_x2_model();
  // A real photo of a person (python3-skimage's sample) and its mirror, cut short to an odd height; at 8 MB
  // they go in bands of 128 rows and tiles of 256.
  auto decoded = open_image("/usr/lib/python3/dist-packages/skimage/data/astronaut.png");
  ASSERT_TRUE(decoded) << "python3-skimage";
  const Rgb8Image astronaut = to_rgb8(std::move(*decoded));
  Rgb8Image mirror{512, 301, std::vector<uint8_t>(512 * 301 * 3)};
  for (uint32_t y = 0; y < 301; ++y) {
    for (uint32_t x = 0; x < 512; ++x) {
      // Copies one pixel at a time from column 511 - x, which flips the row but keeps the channel
      // order.
      std::copy_n(astronaut.pixels.data() + (size_t{y} * 512 + 511 - x) * 3, 3,
                  mirror.pixels.data() + (size_t{y} * 512 + x) * 3);
    }
  }
  for (const Rgb8Image* photo : std::initializer_list<const Rgb8Image*>{&astronaut, &mirror}) {
    const auto png = encode_png(to_decoded_image(copy_rgb8(*photo)));
    const std::string input = testing::write_test_file(folder_.path() / "photo.png", *png);
    int bands = 0;
    const SrProgress count_bands = [&](std::string_view message, double) {
      // Counts only the reports that announce a band; the others pass through here as well.
      if (message.starts_with("处理第 ")) ++bands;
    };
    const AvailableMemoryReader eight_mb = [] { return uint64_t{8'000'000}; };
    // The PNG is encoded once the enlargement is whole.
    ASSERT_TRUE(run_super_resolution_job({input, output("big.png"), 2, 98}, count_bands, eight_mb));
    // The PNG gives the whole enlargement back without loss, which makes it the reference for both
    // JPEG qualities.
    auto enlarged = open_image(output("big.png"));
    ASSERT_TRUE(enlarged);
    const Rgb8Image whole_enlargement = to_rgb8(std::move(*enlarged));
    for (uint32_t quality : {90u, 98u}) {
      const auto outcome = run_super_resolution_job({input, output("big.jpg"), 2, quality}, count_bands, eight_mb);
      ASSERT_TRUE(outcome) << outcome.error().text();
      const auto whole = encode_jpeg_turbo(whole_enlargement, 0, static_cast<float>(quality));
      ASSERT_TRUE(whole);
      EXPECT_TRUE(testing::read_test_file(output("big.jpg")) == *whole) << photo->height << " rows at " << quality;
    }
    // Each photo has three runs, one PNG and two JPEG. With 301 rows the bands start at 0, 96 and
    // 173, so nine is the least to expect.
    EXPECT_GE(bands, 3 * 3) << "several bands a run";
  }
}

// The bridge function has stored the outcome by the time it returns, so it can be taken at once.
// The second take finds the slot empty.
TEST_F(SuperResolutionJobTest, TheProgressJobLeavesItsOutcomeForOneTake) {
  testing::load_x2_model();
  auto& recorder = testing::RecordingPort::instance();
  const int64_t port = recorder.new_port();
  ASSERT_TRUE(super_resolve_image_with_progress(photo_with_exif(40, 30), output("out.jpg"), 2, 98,
                                                ProgressSinkOf<bridge::ClusterProgress>(port)));
  const auto kept = take_super_resolve_image_result();
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, "Super resolution completed");
  EXPECT_FALSE(take_super_resolve_image_result());
  EXPECT_GE(recorder.received(port).size(), 8u) << "progress items and the close";

  // With the lock poisoned there is nowhere to keep an outcome, so the error has to come back from
  // the call itself, ahead of any complaint about scale 3.
  super_resolution_result_slot().poison_for_test();
  const auto refused = super_resolve_image_with_progress("missing.jpg", output("out.jpg"), 3, 98,
                                                         ProgressSinkOf<bridge::ClusterProgress>(recorder.new_port()));
  // Cleared before the assertion, because a failing ASSERT leaves the test and the shared slot
  // would stay poisoned for later ones.
  super_resolution_result_slot().cell().clear_poison();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "super_resolution stream lock: poisoned lock: another task failed inside");
}

// When the job's caller gives it up: after so many tile runs, or at the first report of at least a fraction.
struct StopCase {
  const char* when;
  int after_tiles;      // -1: by fraction
  double at_fraction;   // the report that sets the stop (0.96 "正在保存", 1.0 "完成" after the write)
  int expected_tiles;
};

// The stop check has to be asked before each tile and again around saving. A stop ends the job
// with its own text, not as a success, even when it is set by the very last report.
TEST_F(SuperResolutionJobTest, AStopRequestEndsTheJobBeforeItsNextStepAndLeavesNoFile) {
  testing::load_x2_model();
  // 600 x 300 in bands of 128 rows and tiles of 256 at this memory: three bands of three tiles.
  const Rgb8Image photo = testing::varied_rgb8(600, 300);
  const auto png = encode_png(to_decoded_image(copy_rgb8(photo)));
  const std::string input = testing::write_test_file(folder_.path() / "photo.png", *png);
  // A fraction of 2.0 is never reported, so those rows stop by tile count; -1 never equals a
  // count, so the others stop by fraction. Four tiles means the first tile of the second band, and
  // nine is the complete photo.
  const std::vector<StopCase> cases = {
      {"before the first tile", 0, 2.0, 0},
      {"after the first tile", 1, 2.0, 1},
      {"in the second band", 4, 2.0, 4},
      {"while the photo is saved", -1, 0.96, 9},
      {"while the file is written", -1, 1.0, 9},
  };
  for (const StopCase& c : cases) {
    int tiles = 0;
    // A count of 0 has to be set here, since the counter is already 1 when it is first compared.
    bool stop = c.after_tiles == 0;
    const TileUpscaler replicate = [&](const Rgb8Image& tile) -> std::expected<Rgb8Image, EngineError> {
      EXPECT_FALSE(stop) << c.when << ": a tile ran after the stop";
      // The flag is raised inside the run, so this tile still finishes and the next one must not
      // start.
      if (++tiles == c.after_tiles) stop = true;
      return testing::pixel_replication(tile, 2);
    };
    const SrProgress progress = [&](std::string_view, double fraction) {
      if (fraction >= c.at_fraction) stop = true;
    };
    const std::string out = output("stopped.jpg");
    const auto outcome = run_super_resolution_job({input, out, 2, 98}, progress, [] { return uint64_t{20'000'000}; },
                                                  replicate, [&] { return stop; });
    ASSERT_FALSE(outcome) << c.when;
    EXPECT_EQ(outcome.error().message, kSrStoppedText) << c.when;
    EXPECT_EQ(tiles, c.expected_tiles) << c.when;
    // The input is the only file allowed to remain, which covers the output as well as temporary
    // files. The folder is shared by the cases, so the check follows each of them.
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      EXPECT_EQ(entry.path().filename(), "photo.png") << c.when << ": left behind " << entry.path();
    }
  }
}

// The app gives a stream up by closing its port; the job learns it from its next refused progress item.
TEST_F(SuperResolutionJobTest, AProgressJobWhoseStreamIsGivenUpStopsAtItsNextItemAndLeavesNoFileNorOutcome) {
  testing::load_x2_model();
  auto& recorder = testing::RecordingPort::instance();
  // Closed before the first band, and while the photo is being written.
  for (const char* closed_after : {"正在读取图片", "正在保存"}) {
    // The round before left the port refusing, so it is installed anew and accepts messages again.
    recorder.install();
    const int64_t port = recorder.new_port();
    recorder.watch(port, [&recorder, closed_after](const testing::Received& message) {
      // The first byte tells a progress item (0) from the close; the rest is decoded only for an
      // item.
      if (message.bytes.at(0) != 0) return;  // the close
      bridge::BridgeReader reader(std::span<const uint8_t>(message.bytes).subspan(1), bridge::Direction::engine_to_app);
      // Refusing starts after the named message has been received, so the job notices at the item
      // that follows it.
      if (bridge::read<bridge::ClusterProgress>(reader).message == closed_after) recorder.set_refusing(true);
    });
    const std::string out = output("given_up.jpg");
    ASSERT_TRUE(super_resolve_image_with_progress(photo_with_exif(40, 30), out, 2, 98,
                                                  ProgressSinkOf<bridge::ClusterProgress>(port)));
    // The watcher is taken off before the checks, as this round's port is finished with.
    recorder.watch(port, {});
    EXPECT_EQ(recorder.refused_count(), 2u) << closed_after << ": only the item that told the job, then the close";
    EXPECT_FALSE(std::filesystem::exists(out)) << closed_after;
    // Nobody is left to take an outcome, so none is kept; a stale one would otherwise be handed to
    // the next job's caller.
    const auto kept = take_super_resolve_image_result();
    ASSERT_FALSE(kept) << closed_after << ": " << *kept;
    EXPECT_EQ(kept.error().message, "no super resolution result available");
  }
  // Leaves the shared port accepting messages after this test.
  recorder.install();
}

// Releasing twice gives the same text, so having no model loaded is not an error. The job
// afterwards fails as if no model had ever been loaded.
TEST_F(SuperResolutionJobTest, ReleasingTheModelAnswersItsTextAndLeavesTheJobWithoutIt) {
  testing::load_x2_model();
  EXPECT_EQ(release_super_resolution(), "已释放超分模型");
  EXPECT_EQ(release_super_resolution(), "已释放超分模型");
  EXPECT_EQ(run("missing.jpg", output("out.jpg"), 2).error().message, "超分模型未加载");
}

}  // namespace
}  // namespace engine

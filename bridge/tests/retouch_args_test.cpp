// The argument records of the retouch preview and export, byte for byte: where each named value travels,
// the message lengths, and how the reader takes counts, bools and messages of the wrong length.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/records/retouch.h"
#include "retouch_run_fixture.h"

namespace bridge {
namespace {

using Bytes = std::vector<uint8_t>;
using test_fixture::numbered_retouch_run;
using test_fixture::numbered_value;

// The 8-byte image id, 165 four-byte values, the one-byte bool inside the run and the final bool:
// 8 + 660 + 1 + 1 = 670. The five curve counts are among the 165, so each float put into a curve
// adds four bytes to this length.
constexpr size_t kEmptyUpdateLength = 670;
// Offsets in an update message without curve points: the image id, then 94 four-byte values before the
// first curve count, then 59 more four-byte values (five of them counts) before the bool.
constexpr size_t kFirstCurveCountOffset = 8 + 94 * 4;
// Position 155 comes after 154 four-byte values only while the curves are empty and take up just
// their counts: 8 + 616 = 624. A single curve float would move it, so it fits messages built from
// update_without_points().
constexpr size_t kConstrainCropOffset = 8 + 154 * 4;
// The last byte, 669: the bool at 624 and the eleven floats of positions 156 to 166 lie before it.
constexpr size_t kColorOnlyOffset = kEmptyUpdateLength - 1;

// Goes through the same overloaded write() for an update and an export, and copies the bytes out,
// since the writer ends with this function.
template <class T>
Bytes encode_message(const T& value) {
  BridgeWriter w(Direction::app_to_engine);
  write(w, value);
  return {w.bytes().begin(), w.bytes().end()};
}

// Keeps the numbered values but empties the five curves, which gives every later value the fixed
// offset that the constants above rely on.
RetouchValueRun run_without_points() {
  RetouchValueRun run = numbered_retouch_run();
  // The list holds pointers so that the loop clears the vectors of this run; a list of the vectors
  // themselves would hold copies.
  for (auto* curve : {&run.curve_rgb_points, &run.curve_luma_points, &run.curve_red_points, &run.curve_green_points,
                      &run.curve_blue_points}) {
    curve->clear();
  }
  return run;
}

// The bool inside the run stays true from the fixture while color_only is false, so two bools that
// changed places would show.
UpdatePreviewArgs update_without_points() {
  return {.image_id = 42, .values = run_without_points(), .color_only = false};
}

// Decodes the whole message; fails the test when bytes are left over.
UpdatePreviewArgs decode_update(const Bytes& bytes) {
  BridgeReader r(bytes, Direction::app_to_engine);
  UpdatePreviewArgs args = read<UpdatePreviewArgs>(r);
  EXPECT_EQ(r.position(), bytes.size()) << "bytes left after the last value";
  return args;
}

// Overwrites four bytes in place, lowest byte first, and leaves the length alone: -5 becomes FB FF
// FF FF. There is no range check, so offset + 3 must lie inside the message.
void put_int32(Bytes& bytes, size_t offset, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// Each value reads back from the position the wire order gives it, with that position's width and type.
TEST(RetouchArgsLayout, EveryValueSitsAtItsWirePosition) {
  const UpdatePreviewArgs args{.image_id = -7, .values = numbered_retouch_run(), .color_only = true};
  const Bytes bytes = encode_message(args);
  BridgeReader r(bytes, Direction::app_to_engine);
  EXPECT_EQ(r.take_value<int64_t>(), -7);
  // Reads the run by hand instead of through read<RetouchValueRun>, so a writer and reader that
  // share the same wrong order can't agree with each other and pass.
  for (int position = 1; position <= 166; ++position) {
    SCOPED_TRACE(position);
    if (position == 12) {
      EXPECT_EQ(r.take_value<int32_t>(), -12);
    } else if (position == 155) {
      EXPECT_EQ(r.take_value<uint8_t>(), 1);
    } else if (position >= 95 && position <= 99) {
      // The count is of floats, not points: the fixture's two points are sent as 4. It is asserted
      // rather than expected because after a wrong count every following read would start at the
      // wrong byte and bury the cause in further failures.
      ASSERT_EQ(r.take_value<int32_t>(), 4);
      EXPECT_EQ(r.take_value<float>(), static_cast<float>(position));
      for (float rest : {0.5f, 0.75f, 1.0f}) EXPECT_EQ(r.take_value<float>(), rest);
    } else {
      EXPECT_EQ(r.take_value<float>(), numbered_value(position));
    }
  }
  EXPECT_EQ(r.take_value<uint8_t>(), 1);
  EXPECT_EQ(r.remaining(), 0u);
}

// The names where the run leaves the adjustment state's order, and the ends of each group.
TEST(RetouchArgsLayout, NamedValuesHaveTheirPositions) {
  struct Case {
    const char* name;
    float RetouchValueRun::*field;
    int position;
  };
  // The walk over the wire proves only that the numbers come in order, since the fixture hands
  // them out through fields(). This table ties names to numbers: two fields swapped in fields()
  // would still count up correctly there, but fail here.
  const Case cases[] = {
      {"flaw_removal_degree", &RetouchValueRun::flaw_removal_degree, 1},
      {"skin_brightness_degree", &RetouchValueRun::skin_brightness_degree, 6},
      {"skin_clarity_degree", &RetouchValueRun::skin_clarity_degree, 7},
      {"skin_whitening_degree", &RetouchValueRun::skin_whitening_degree, 8},
      {"skin_preset_degree", &RetouchValueRun::skin_preset_degree, 13},
      {"teeth_whitening_degree", &RetouchValueRun::teeth_whitening_degree, 14},
      {"eye_brightening_degree", &RetouchValueRun::eye_brightening_degree, 15},
      {"eye_position_right", &RetouchValueRun::eye_position_right, 48},
      {"head_shrink_adjust", &RetouchValueRun::head_shrink_adjust, 49},
      {"nose_size_adjust", &RetouchValueRun::nose_size_adjust, 50},
      {"mouth_tilt_adjust", &RetouchValueRun::mouth_tilt_adjust, 60},
      {"ai_body_reshaping", &RetouchValueRun::ai_body_reshaping, 61},
      {"neck_length_adjust", &RetouchValueRun::neck_length_adjust, 62},
      {"hairline_adjust", &RetouchValueRun::hairline_adjust, 74},
      {"exposure", &RetouchValueRun::exposure, 77},
      {"curve_highlight_split", &RetouchValueRun::curve_highlight_split, 94},
      {"hsl_red_hue", &RetouchValueRun::hsl_red_hue, 100},
      {"hsl_magenta_lum", &RetouchValueRun::hsl_magenta_lum, 123},
      {"cg_shadow_hue", &RetouchValueRun::cg_shadow_hue, 124},
      {"color_grading_balance", &RetouchValueRun::color_grading_balance, 137},
      {"ce_hue_center", &RetouchValueRun::ce_hue_center, 138},
      {"sharpen_amount", &RetouchValueRun::sharpen_amount, 144},
      {"grain_amount", &RetouchValueRun::grain_amount, 153},
      {"lens_distortion", &RetouchValueRun::lens_distortion, 154},
      {"lens_vignette", &RetouchValueRun::lens_vignette, 156},
      {"calib_shadow_tint", &RetouchValueRun::calib_shadow_tint, 160},
      {"calib_blue_sat", &RetouchValueRun::calib_blue_sat, 166},
  };
  const RetouchValueRun run = numbered_retouch_run();
  for (const Case& c : cases) EXPECT_EQ(run.*c.field, numbered_value(c.position)) << c.name;
  // The table's member pointers are to floats, so the int32 at position 12 and the curve lists at
  // 95 and 99 are checked apart from it.
  EXPECT_EQ(run.skin_preset_index, -12);
  EXPECT_EQ(run.curve_rgb_points.front(), 95.0f);
  EXPECT_EQ(run.curve_blue_points.front(), 99.0f);
}

TEST(RetouchArgsLayout, MessageLengths) {
  EXPECT_EQ(encode_message(update_without_points()).size(), kEmptyUpdateLength);
  EXPECT_EQ(wire_size(update_without_points(), Direction::app_to_engine), kEmptyUpdateLength);

  UpdatePreviewArgs with_points = update_without_points();
  with_points.values.curve_luma_points = {0, 0, 0.5f, 0.6f, 1, 1};
  with_points.values.curve_red_points = {0.25f};
  // Six floats for luma and one for red make 4 * 7 = 28 bytes more, 698 in all. The counts
  // themselves are already part of the empty length.
  EXPECT_EQ(encode_message(with_points).size(), kEmptyUpdateLength + 4 * 7);

  // Two counted strings, the run, then 54 bytes of crop, longest side and quality.
  const RetouchPortraitImageArgs export_args{
      .input_path = "/in/照片.jpg", .output_path = "/out/a.jpg", .values = run_without_points()};
  // The length of a string is its UTF-8 bytes, not its characters: the two Chinese characters take
  // three bytes each, so the paths come to 4 + 14 + 4 + 10 = 32 bytes and the message to 32 + 661
  // + 54 = 747.
  const size_t paths = 4 + std::string("/in/照片.jpg").size() + 4 + std::string("/out/a.jpg").size();
  EXPECT_EQ(encode_message(export_args).size(), paths + 661 + 54);
}

TEST(RetouchArgsDecoding, CurveCountsOfZeroOrLessAreEmptyLists) {
  for (int32_t count : {0, -1, -5, INT32_MIN}) {
    SCOPED_TRACE(count);
    Bytes bytes = encode_message(update_without_points());
    // Only the count changes and no floats are added, so a reader that used a negative count as a
    // size, or skipped bytes for it, would lose its place. The comparison of the whole record
    // below catches that.
    put_int32(bytes, kFirstCurveCountOffset, count);
    const UpdatePreviewArgs args = decode_update(bytes);
    EXPECT_TRUE(args.values.curve_rgb_points.empty());
    EXPECT_TRUE(args == update_without_points()) << "a value after the count was read from other bytes";
  }
}

TEST(RetouchArgsDecoding, AnyNonZeroBoolByteIsTrue) {
  struct Case {
    uint8_t byte;
    bool expected;
  };
  // Values such as 2 and 255 tell a test for non-zero apart from a comparison with 1 or a look at
  // the lowest bit alone.
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{255, true}}) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    Bytes bytes = encode_message(update_without_points());
    bytes[kConstrainCropOffset] = c.byte;
    bytes[kColorOnlyOffset] = c.byte;
    const UpdatePreviewArgs args = decode_update(bytes);
    EXPECT_EQ(args.values.lens_constrain_crop, c.expected);
    EXPECT_EQ(args.color_only, c.expected);
    // This float starts right after the bool, at byte 625. A reader that took four bytes for the
    // bool would start it at 628 and get another value.
    EXPECT_EQ(args.values.lens_vignette, numbered_value(156)) << "the bool is one byte wide";
  }
}

// The decoder hands on what it reads, so any limit on these values has to be applied after
// decoding. A clamp or a change of scale in the reader or writer would break the equality.
TEST(RetouchArgsDecoding, ValuesArriveAsSentWithoutClampingOrScaling) {
  UpdatePreviewArgs args = update_without_points();
  args.values.exposure = 40.0f;
  args.values.skin_whitening_degree = 0.2f;
  args.values.skin_preset_index = 99;
  args.values.curve_shadow_split = -3.0f;
  args.values.cg_global_hue = 725.0f;
  args.values.curve_rgb_points = {0.1f, 0.2f, 0.3f};  // an odd trailing value stays
  EXPECT_TRUE(decode_update(encode_message(args)) == args);
}

TEST(RetouchArgsDecoding, RoundTripsCurvesOfNoneAndThreePoints) {
  const std::vector<float> three_points{0, 0.05f, 0.5f, 0.55f, 1, 0.9f};
  // The points go into the first and the last of the five lists, so both ends of the curve block
  // are tried empty and with six floats.
  for (const auto& points : {std::vector<float>{}, three_points}) {
    SCOPED_TRACE(points.size());
    UpdatePreviewArgs update = update_without_points();
    update.values.curve_rgb_points = points;
    update.values.curve_blue_points = points;
    EXPECT_TRUE(decode_update(encode_message(update)) == update);

    RetouchPortraitImageArgs export_args{.input_path = "/a.jpg",
                                         .output_path = "/b.jpg",
                                         .values = update.values,
                                         .crop_angle = 10,
                                         .crop_rotation90 = 5,
                                         .max_side = 0,
                                         .quality = 150};
    const Bytes bytes = encode_message(export_args);
    BridgeReader r(bytes, Direction::app_to_engine);
    // The fields left out of the initializer keep their defaults on both sides, and comparing
    // whole records covers them too.
    EXPECT_TRUE(read<RetouchPortraitImageArgs>(r) == export_args);
    EXPECT_EQ(r.remaining(), 0u);
  }
}

// Inside a list and at the final bool alike, a message that stops early fails with the end-of-data error.
TEST(RetouchArgsDecoding, AShortMessageFailsWithTheEndOfData) {
  UpdatePreviewArgs args = update_without_points();
  args.values.curve_green_points = {0.5f, 0.5f};
  const Bytes whole = encode_message(args);
  // Green is the fourth curve: three empty counts, its own count and two floats end at 384 + 12 +
  // 4 + 8 = 408.
  const size_t green_points_end = kFirstCurveCountOffset + 3 * 4 + 4 + 8;
  // The cuts leave 677 bytes, without the final bool; 407, one byte short of the second green
  // float; and none, so that even the image id fails.
  for (size_t length : {whole.size() - 1, green_points_end - 1, size_t{0}}) {
    SCOPED_TRACE(length);
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    BridgeReader r(cut, Direction::app_to_engine);
    try {
      (void)read<UpdatePreviewArgs>(r);
      ADD_FAILURE() << "a short message decoded";
    } catch (const BridgeReadError& e) {
      EXPECT_NE(std::string(e.what()).find("failed to fill whole buffer"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace bridge

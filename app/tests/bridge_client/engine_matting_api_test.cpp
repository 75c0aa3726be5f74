// Portrait matting calls: the wire layout of each (background colours and gradient values as optional
// values in their groups, the placement and crop, the sheet's lists), the decoding of their replies, error
// replies, and the forwarders before the bridge is started.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge_client/api_call_case.h"
#include "bridge_client/bridge_client_fixture.h"
#include "bridge_client/engine_single_model_api.h"
#include "bridge_client/wire_bytes.h"

namespace test_support {
namespace {

using bridge::CropRect;
using bridge::FunctionId;
using bridge::MattingBackground;
using bridge::SubjectPlacement;

// A width of 1 and a height of 1 as little-endian 32-bit numbers, then four pixel bytes. The cases
// compare the returned QByteArray with this whole run, so the eight leading size bytes have to
// come back to the caller too.
const Bytes kMattingPreview{1, 0, 0, 0, 1, 0, 0, 0, 9, 8, 7, 255};
// Just the JPEG start-of-image and end-of-image markers. The tile case compares bytes and decodes
// no picture, so nothing is needed between them.
const Bytes kTileJpeg{0xFF, 0xD8, 0xFF, 0xD9};

// Sets the first colour only. On the wire that is three present parts, 1 10 1 20 1 30, followed by
// absent markers for the second colour.
MattingBackground plainColour() {
  MattingBackground background;
  background.r = 10, background.g = 20, background.b = 30;
  return background;
}

// Adds the second colour and three of the four gradient values. The linear angle stays unset, so
// the same group carries present values and an absent one.
MattingBackground radialGradient() {
  MattingBackground background = plainColour();
  background.r2 = 200, background.g2 = 210, background.b2 = 220;
  background.gradient_center_x = 0.5f, background.gradient_center_y = 0.4f, background.gradient_radius = 0.8f;
  return background;
}

// Six colour parts, then four gradient values.
WireBytes& appendBackground(WireBytes& wire, const MattingBackground& bg) {
  // The order in this list is the wire order, and the expected bytes depend on it. A present part
  // takes two bytes, a 1 and the value; an unset part is only the absent marker, so a colour of 0
  // and a missing colour stay distinct.
  for (const auto& part : {bg.r, bg.g, bg.b, bg.r2, bg.g2, bg.b2}) {
    if (part) {
      wire.u8(1).u8(*part);
    } else {
      wire.absent();
    }
  }
  // These follow the six colour parts directly, and each value has its own presence marker. There
  // is no marker for the gradient as a whole.
  for (const auto& value : {bg.gradient_center_x, bg.gradient_center_y, bg.gradient_radius, bg.gradient_linear_angle}) {
    wire.optF32(value);
  }
  return wire;
}

// The three fields go out one after another with a presence marker each. No marker says whether
// the placement itself was given, so a default one still takes up its three entries.
WireBytes& appendPlacement(WireBytes& wire, const SubjectPlacement& p) {
  return wire.optF32(p.offset_x).optF32(p.offset_y).optF32(p.scale);
}

WireBytes& appendCrop(WireBytes& wire, const CropRect& c) { return wire.optF32(c.x).optF32(c.y).optF32(c.w).optF32(c.h); }

// The three numbers differ and one is negative, so swapped fields or a lost sign change the bytes.
// All three are exact in binary floating point.
const SubjectPlacement kPlacement{12.5f, -4.0f, 1.25f};
const CropRect kCrop{10.0f, 20.0f, 413.0f, 579.0f};
// Filled by position, and the sheet case repeats it in the same order: four sizes, a flag, two
// lists, a flag. The -3 needs a signed list entry. Changing a number here means changing the
// hand-written bytes in cases() as well.
const MattingSheetLayout kSheet{1795, 1205, 413, 579, true, {55, -3}, {23, 602}, true};

class EngineMattingApiTest : public BridgeClientTest {
 protected:
  // Builds one row per call, with the expected argument bytes, the reply to play back and the call
  // itself. The api is a local, so each lambda captures its own copy, which stays valid after this
  // method has returned; mutable makes that copy non-const.
  std::vector<ApiCallCase> cases() {
    EngineSingleModelApi api(client());
    auto text = [](const char* value) { return WireBytes().success().str(value); };
    WireBytes composite;
    // The append helpers return the buffer they were given, so nested calls write from the inside
    // out: four pixel bytes, width 1, height 1, background, placement.
    appendPlacement(appendBackground(composite.bytes({1, 2, 3, 4}).u32(1).u32(1), radialGradient()), kPlacement);
    WireBytes image;
    // The background comes first here, then a single optional value, the placement, the crop and
    // an optional 350. The path /p/人像.jpg is 9 characters but 13 UTF-8 bytes, so mixing up the two
    // lengths would show in the comparison.
    appendCrop(appendPlacement(appendBackground(image.str("/p/人像.jpg").str("/o/人像.jpg").u32(98), plainColour())
                                   .optF32(0.5f),
                               kPlacement),
               kCrop)
        .optU32(350);
    WireBytes sheet;
    // The absent marker after 98 is the std::nullopt in the call below. The empty placement, the
    // crop and the empty background follow it in the order of the call's arguments.
    appendBackground(appendCrop(appendPlacement(sheet.str("/p/a.jpg").str("/o/a_拼版.jpg").u32(98).absent(), {}), kCrop),
                     {})
        .u32(1795).u32(1205).u32(413).u32(579).boolean(true).count(2).i32(55).i32(-3).count(2).i32(23).i32(602)
        .boolean(true).u32(300);
    WireBytes preview;
    appendBackground(preview.str("/p/a.jpg").u32(98).optU32(2000), {}).optF32(0.3f);
    WireBytes tile;
    // Unlike in the image call, the background comes after the placement and the crop here. The
    // last three numbers are plain 32-bit values without presence markers.
    appendBackground(appendCrop(appendPlacement(tile.bytes({5, 6, 7, 8}).u32(1).u32(1).u32(98), kPlacement), kCrop),
                     plainColour())
        .u32(413).u32(579).u32(300);
    return {
        {"portraitMattingCompositePreviewFromRgba", FunctionId::portrait_matting_composite_preview_from_rgba, composite,
         WireBytes().success().bytes(kMattingPreview), true,
         [api]() mutable {
           return expectResult(api.portraitMattingCompositePreviewFromRgba(asQByteArray({1, 2, 3, 4}), 1, 1,
                                                                           radialGradient(), kPlacement),
                               asQByteArray(kMattingPreview));
         }},
        {"portraitMattingImage", FunctionId::portrait_matting_image, image, text("Portrait matting completed"), true,
         [api]() mutable {
           return expectResult(api.portraitMattingImage(QStringLiteral("/p/人像.jpg"), QStringLiteral("/o/人像.jpg"), 98,
                                                        plainColour(), 0.5f, kPlacement, kCrop, 350),
                               QStringLiteral("Portrait matting completed"));
         }},
        {"portraitMattingLayoutExport", FunctionId::portrait_matting_layout_export, sheet,
         text("Id photo layout export completed"), true,
         [api]() mutable {
           return expectResult(api.portraitMattingLayoutExport(QStringLiteral("/p/a.jpg"), QStringLiteral("/o/a_拼版.jpg"),
                                                               98, std::nullopt, {}, kCrop, {}, kSheet, 300),
                               QStringLiteral("Id photo layout export completed"));
         }},
        {"portraitMattingPreview", FunctionId::portrait_matting_preview, preview,
         WireBytes().success().bytes(kMattingPreview), true,
         [api]() mutable {
           return expectResult(api.portraitMattingPreview(QStringLiteral("/p/a.jpg"), 98, 2000u, {}, 0.3f),
                               asQByteArray(kMattingPreview));
         }},
        {"portraitMattingRenderIdPhotoTileJpegFromRgba", FunctionId::portrait_matting_render_id_photo_tile_jpeg_from_rgba,
         tile, WireBytes().success().bytes(kTileJpeg), true,
         [api]() mutable {
           return expectResult(api.portraitMattingRenderIdPhotoTileJpegFromRgba(asQByteArray({5, 6, 7, 8}), 1, 1, 98,
                                                                                kPlacement, kCrop, plainColour(), 413,
                                                                                579, 300),
                               asQByteArray(kTileJpeg));
         }},
        {"releasePortraitMatting", FunctionId::release_portrait_matting, {}, text("已释放人像抠图模型"), true,
         [api]() mutable { return expectResult(api.releasePortraitMatting(), QStringLiteral("已释放人像抠图模型")); }},
    };
  }
};

// This test and the next one both walk cases(), so a row added there is checked for its round trip
// and for its error reply.
TEST_F(EngineMattingApiTest, EachMethodSendsItsWireLayoutAndDecodesItsReply) {
  for (const auto& c : cases()) expectRoundTrip(fake, c);
}

TEST_F(EngineMattingApiTest, ErrorRepliesCarryTheEngineText) {
  for (const auto& c : cases()) expectErrorReply(fake, c);
}

// The lambdas go through the static EngineSingleModel functions, not through an api bound to
// client(), and mostly pass empty arguments because no call should get as far as being sent.
// warmupPortraitMatting has no row in cases() and is listed only here.
TEST_F(EngineMattingApiTest, ForwardersRefuseBeforeTheBridgeIsStarted) {
  const ForwarderCase forwarders[] = {
      {"portraitMattingCompositePreviewFromRgba",
       [] { (void)EngineSingleModel::portraitMattingCompositePreviewFromRgba({}, 0, 0, {}, {}); }},
      {"portraitMattingImage", [] { (void)EngineSingleModel::portraitMattingImage("/a.jpg", "/b.png", {}, {}, {}, {}); }},
      {"portraitMattingLayoutExport",
       [] { (void)EngineSingleModel::portraitMattingLayoutExport("/a.jpg", "/b.jpg", {}, {}, {}, {}, kSheet); }},
      {"portraitMattingPreview", [] { (void)EngineSingleModel::portraitMattingPreview("/a.jpg", 0.5f); }},
      {"portraitMattingRenderIdPhotoTileJpegFromRgba",
       [] { (void)EngineSingleModel::portraitMattingRenderIdPhotoTileJpegFromRgba({}, 0, 0, {}, {}, {}, 413, 579); }},
      {"releasePortraitMatting", [] { (void)EngineSingleModel::releasePortraitMatting(); }},
      {"warmupPortraitMatting", [] { (void)EngineSingleModel::warmupPortraitMatting(); }},
  };
  for (const auto& c : forwarders) expectRefusedBeforeInit(fake, c);
}

}  // namespace
}  // namespace test_support

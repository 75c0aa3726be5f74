// Retouch calls: the wire layout of each (the value run at its positions, the export's crop), the decoding
// of their replies and of the preview buffers, error replies, forwarders before the bridge is started.
#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge_client/api_call_case.h"
#include "bridge_client/bridge_client_fixture.h"
#include "bridge_client/engine_preview_buffer.h"
#include "bridge_client/engine_retouch_api.h"
#include "bridge_client/wire_bytes.h"

namespace test_support {
namespace {

using bridge::FunctionId;

// Three points as flat x, y pairs: (0, 0.05), (0.5, 0.55), (1, 0.9). The wire count for this list
// is therefore 6, the number of floats, and not 3.
const std::vector<float> kThreeRgbPoints{0, 0.05f, 0.5f, 0.55f, 1, 0.9f};

// A run with a value where the wire order leaves the adjustment state's order, a preset, a curve and the
// bool; the rest stays 0.
bridge::RetouchValueRun retouchRun() {
  // Nine fields are set here, and appendRetouchRun names the same nine by position. A value
  // changed or added on one side must be changed on the other. The values differ from one another,
  // so two swapped fields cannot cancel out.
  bridge::RetouchValueRun run;
  run.skin_whitening_degree = 0.2f;  // a fifth of the slider's 1.0, as the callers send it
  run.skin_preset_index = 3;
  run.eye_brightening_degree = 0.4f;
  run.head_shrink_adjust = -0.5f;
  run.ai_body_reshaping = 0.75f;
  run.exposure = 1.25f;
  run.curve_rgb_points = kThreeRgbPoints;
  run.lens_constrain_crop = true;
  run.calib_blue_sat = -0.125f;
  return run;
}

// The same run, written by wire position.
WireBytes& appendRetouchRun(WireBytes& wire) {
  // Positions count from 1, and the switch lists only those that are not a plain float 0. A field
  // inserted into the run moves each later position, so the case numbers after it and the upper
  // bound have to move too.
  for (int position = 1; position <= 166; ++position) {
    switch (position) {
      case 8: wire.f32(0.2f); break;
      case 12: wire.i32(3); break;
      case 15: wire.f32(0.4f); break;
      case 49: wire.f32(-0.5f); break;
      case 61: wire.f32(0.75f); break;
      case 77: wire.f32(1.25f); break;
      case 95:
        wire.count(6);
        for (float value : kThreeRgbPoints) wire.f32(value);
        break;
      case 96: case 97: case 98: case 99: wire.count(0); break;
      // The flag takes one byte where a float takes four. Written as a float it would push the
      // positions after it three bytes further on.
      case 155: wire.boolean(true); break;
      case 166: wire.f32(-0.125f); break;
      default: wire.f32(0); break;
    }
  }
  return wire;
}

// 2 × 1 pixels: red, then half-transparent blue.
const Bytes kPreview{2, 0, 0, 0, 1, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 128};

// Shared by the calls that open and update a preview. Both must hand the buffer back with its
// eight size bytes in front, as the decoder tested below needs them.
Bytes previewReply() { return WireBytes().success().bytes(kPreview); }

// Ids are signed in the api and unsigned on the wire. The cast keeps the bit pattern, so -3 is
// expected as 0xFFFFFFFFFFFFFFFD.
uint64_t wireId(int64_t id) { return static_cast<uint64_t>(id); }

class EngineRetouchApiTest : public BridgeClientTest {
 protected:
  std::vector<ApiCallCase> cases() {
    EngineRetouchApi api(client());
    // 4294967303, just above the 32-bit range. An id cut to 32 bits would arrive as 7 and fail the
    // comparison.
    const int64_t bigId = 0x1'0000'0007;
    WireBytes exportArguments;
    exportArguments.str("/p/原图.CR2").str("/out/原图.jpg");
    // After the run come the crop's four edges and its angle as doubles, then its two flags. The
    // flags differ, so their order is checked as well.
    appendRetouchRun(exportArguments).f64(0.1).f64(0.2).f64(0.9).f64(0.8).f64(-2.5).boolean(true).boolean(false);
    exportArguments.u32(3).u32(0).u32(92);
    WireBytes updateArguments;
    // The id goes in front of the run and the flag behind it. PreviewAndExportSendTheSameRun
    // relies on this when it cuts the run out.
    appendRetouchRun(updateArguments.u64(wireId(bigId))).boolean(false);
    // Calls whose success reply carries no value return the api's task as it is. The others go
    // through expectResult with the value they must decode to.
    return {
        {"cleanupDiskCache", FunctionId::cleanup_disk_cache, WireBytes().str("/proj/cache").u64(524'288'000),
         successMessage(), true, [api]() mutable { return api.cleanupDiskCache("/proj/cache", 524'288'000); }},
        {"initPreviewSession", FunctionId::init_preview_session,
         WireBytes().str("/p/人像.jpg").u64(wireId(-3)).u32(2000).boolean(true), previewReply(), true,
         [api]() mutable {
           return expectResult(api.initPreviewSession(QStringLiteral("/p/人像.jpg"), -3, 2000, true),
                               asQByteArray(kPreview));
         }},
        {"previewBodyNotice", FunctionId::preview_body_notice, WireBytes().u64(wireId(bigId)),
         WireBytes().success().str("从左数第 2 人未识别到完整的肩部和胯部，身体塑形对其不生效"), true,
         [api, bigId]() mutable {
           return expectResult(api.previewBodyNotice(bigId),
                               QStringLiteral("从左数第 2 人未识别到完整的肩部和胯部，身体塑形对其不生效"));
         }},
        {"releaseAllPreviewSessions", FunctionId::release_all_preview_sessions, {}, successMessage(), true,
         [api]() mutable { return api.releaseAllPreviewSessions(); }},
        {"releasePreviewSession", FunctionId::release_preview_session, WireBytes().u64(wireId(bigId)),
         successMessage(), true, [api, bigId]() mutable { return api.releasePreviewSession(bigId); }},
        {"retouchPortraitImage", FunctionId::retouch_portrait_image, exportArguments,
         WireBytes().success().str("/out/原图.jpg"), true,
         [api]() mutable {
           // The crop's last field, 3, is the first of the three closing 32-bit numbers. The 0 and
           // the 92 behind it are separate arguments of the call.
           const EngineRetouchCrop crop{0.1, 0.2, 0.9, 0.8, -2.5, true, false, 3};
           return expectResult(api.retouchPortraitImage(QStringLiteral("/p/原图.CR2"), QStringLiteral("/out/原图.jpg"),
                                                        retouchRun(), crop, 0, 92),
                               QStringLiteral("/out/原图.jpg"));
         }},
        {"savePreviewThumbnail", FunctionId::save_preview_thumbnail,
         WireBytes().u64(42).str("/proj/cache").u32(300).str("full"),
         WireBytes().success().str("/proj/cache/42_thumb_full.jpg"), true,
         [api]() mutable {
           return expectResult(api.savePreviewThumbnail(42, "/proj/cache", 300, "full"),
                               QStringLiteral("/proj/cache/42_thumb_full.jpg"));
         }},
        {"updatePreview", FunctionId::update_preview, updateArguments, previewReply(), true,
         [api, bigId]() mutable {
           return expectResult(api.updatePreview(bigId, retouchRun(), false), asQByteArray(kPreview));
         }},
    };
  }
};

TEST_F(EngineRetouchApiTest, EachMethodSendsItsWireLayoutAndDecodesItsReply) {
  for (const auto& c : cases()) expectRoundTrip(fake, c);
}

TEST_F(EngineRetouchApiTest, ErrorRepliesCarryTheEngineText) {
  for (const auto& c : cases()) expectErrorReply(fake, c);
}

// The size adds up from the layout: 8 bytes of id, 160 four-byte numbers (640), five empty lists
// with a four-byte count each (20), one flag byte in the run, and the closing flag: 8 + 640 + 20 +
// 1 + 1 = 670. A field added to or dropped from the run shows up here even when its value is 0.
TEST_F(EngineRetouchApiTest, AnUpdateWithoutCurvePointsIsSixHundredSeventyBytes) {
  EngineRetouchApi api(client());
  QCoro::Task<QByteArray> update = api.updatePreview(1, bridge::RetouchValueRun{}, true);
  EXPECT_EQ(lastCall().arguments.size(), 670u);
  // The last byte is the true passed to updatePreview.
  EXPECT_EQ(lastCall().arguments.back(), 1);
  reply(previewReply());
  runUntilDone(std::move(update));
}

TEST_F(EngineRetouchApiTest, PreviewAndExportSendTheSameRun) {
  EngineRetouchApi api(client());
  QCoro::Task<QByteArray> update = api.updatePreview(5, retouchRun(), false);
  // Cuts off the 8-byte id in front and the one-byte flag behind, which leaves the run alone. With
  // its six curve floats it is 661 + 24 = 685 bytes long.
  const Bytes updateRun(lastCall().arguments.begin() + 8, lastCall().arguments.end() - 1);
  // reply() is given only a message and no call, so the update is answered before the export
  // becomes the last call.
  reply(previewReply());
  QCoro::Task<QString> exported = api.retouchPortraitImage("/a.jpg", "/b.jpg", retouchRun(), {}, 0, 90);
  const Bytes& exportArguments = lastCall().arguments;
  // Two strings come before the run, each a four-byte length and the six bytes of /a.jpg or
  // /b.jpg: 20 bytes. Paths of another length need another offset.
  const size_t runStart = 2 * 4 + 6 + 6;
  // The 54 bytes behind the run are five doubles (40), two flags (2) and three 32-bit numbers
  // (12).
  const Bytes exportRun(exportArguments.begin() + runStart, exportArguments.end() - 54);
  EXPECT_EQ(updateRun, exportRun);
  // The default crop is the identity: 0, 0, 1, 1, 0, no flips, no turns.
  EXPECT_EQ(Bytes(exportArguments.end() - 54, exportArguments.end()),
            Bytes(WireBytes().f64(0).f64(0).f64(1).f64(1).f64(0).boolean(false).boolean(false).u32(0).u32(0).u32(90)));
  reply(WireBytes().success().str("/b.jpg"));
  runUntilDone(std::move(update));
  runUntilDone(std::move(exported));
}

TEST(EngineRetouchPreviewBuffer, AcceptsOnlyNonEmptyPixelsOfTheExactLength) {
  struct Case {
    const char* name;
    Bytes buffer;
  };
  // kPreview is 16 bytes, 8 for the sizes and 2 × 1 × 4 for the pixels, so this one has 17.
  Bytes oneExtra = kPreview;
  oneExtra.push_back(0);
  // The width 0 row has exactly the 8 bytes its sizes ask for, so a length check alone would
  // accept it; empty pictures need a check of their own. In the last row both sides are 65536, and
  // their product wraps to 0 in 32 bits, so the expected length has to be worked out in a wider
  // type.
  const Case refused[] = {
      {"empty", {}},
      {"shorter than its sizes", {2, 0, 0, 0, 1}},
      {"one byte beyond its pixels", oneExtra},
      {"one byte short of its pixels", Bytes(kPreview.begin(), kPreview.end() - 1)},
      {"width 0", {0, 0, 0, 0, 1, 0, 0, 0}},
      {"height 0", {1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}},
      {"sizes whose product overflows 32 bits", {0, 0, 1, 0, 0, 0, 1, 0, 1, 2, 3, 4}},
  };
  for (const Case& c : refused) EXPECT_FALSE(decodeRetouchPreviewBuffer(asQByteArray(c.buffer))) << c.name;

  const std::optional<QImage> image = decodeRetouchPreviewBuffer(asQByteArray(kPreview));
  // An ASSERT, because the lines below dereference the optional.
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(2, 1));
  // Red and blue pixels reveal a swapped channel order. The second one also shows that alpha 128
  // survives and that blue still reads as 255, not scaled down by the alpha.
  EXPECT_EQ(image->pixelColor(0, 0), QColor(255, 0, 0, 255));
  EXPECT_EQ(image->pixelColor(1, 0), QColor(0, 0, 255, 128));
}

// The forwarders do not mirror the api's signatures: savePreviewThumbnail takes the directory
// before the id here, while the api takes the id first, and initPreviewSession is called without
// its last two arguments.
TEST_F(EngineRetouchApiTest, ForwardersRefuseBeforeTheBridgeIsStarted) {
  const ForwarderCase forwarders[] = {
      {"cleanupDiskCache", [] { (void)EngineRetouch::cleanupDiskCache("/c", EngineRetouch::kDiskCacheLimitBytes); }},
      {"initPreviewSession", [] { (void)EngineRetouch::initPreviewSession("/s.jpg", 1); }},
      {"releaseAllPreviewSessions", [] { (void)EngineRetouch::releaseAllPreviewSessions(); }},
      {"releasePreviewSession", [] { (void)EngineRetouch::releasePreviewSession(1); }},
      {"retouchPortraitImage",
       [] { (void)EngineRetouch::retouchPortraitImage("/s.jpg", "/o.jpg", {}, {}, 2000, 90); }},
      {"savePreviewThumbnail", [] { (void)EngineRetouch::savePreviewThumbnail("/c", 1); }},
      {"updatePreview", [] { (void)EngineRetouch::updatePreview(1, {}, false); }},
  };
  for (const auto& c : forwarders) expectRefusedBeforeInit(fake, c);
}

}  // namespace
}  // namespace test_support

// Single-model tool calls: the wire layout of each (strokes as counted records, the optional preview side),
// the decoding of their replies, error replies, the super resolution outcome's marker, the preview side rule,
// and the forwarders before the bridge is started.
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

using bridge::FunctionId;
using bridge::InpaintStroke;

// The strokes differ in number of points, radius and flag, so a decoder or writer that reuses one
// stroke's count for the other fails. Points are flat x, y pairs: the first stroke has two, the
// second has one.
const std::vector<InpaintStroke> kStrokes = {{{1.5f, 2, 30, 40}, 12, false}, {{7, 8}, 3.25f, true}};

// The expected bytes of kStrokes, written by hand; the two must change together. An outer count of
// 2 comes first, then for each stroke its own count, its coordinates, the radius and the flag. The
// inner count is of floats, so two points give 4.
WireBytes& appendStrokes(WireBytes& wire) {
  wire.count(2).count(4).f32(1.5f).f32(2).f32(30).f32(40).f32(12).boolean(false);
  return wire.count(2).f32(7).f32(8).f32(3.25f).boolean(true);
}

const Bytes kSingleModelPreview{1, 0, 0, 0, 1, 0, 0, 0, 9, 8, 7, 255};

class EngineSingleModelApiTest : public BridgeClientTest {
 protected:
  std::vector<ApiCallCase> cases() {
    EngineSingleModelApi api(client());
    WireBytes inpaintArguments;
    // The strokes stand between the source path and the output path, in the order of the method's
    // arguments. The preview call below has the same beginning and ends after the strokes.
    appendStrokes(inpaintArguments.str("/p/相片.jpg")).str("/out/修复.jpg").u32(98);
    WireBytes previewArguments;
    appendStrokes(previewArguments.str("/p/相片.jpg"));
    auto text = [](const char* value) { return WireBytes().success().str(value); };
    // The row without strokes expects a bare count of 0, so an empty list is still sent and not
    // left out.
    return {
        {"inpaintImage", FunctionId::inpaint_image, inpaintArguments, text("Inpaint completed"), true,
         [api]() mutable {
           return expectResult(api.inpaintImage(QStringLiteral("/p/相片.jpg"), kStrokes, QStringLiteral("/out/修复.jpg"), 98),
                               QStringLiteral("Inpaint completed"));
         }},
        {"inpaintPreview", FunctionId::inpaint_preview, previewArguments, WireBytes().success().bytes(kSingleModelPreview), true,
         [api]() mutable {
           return expectResult(api.inpaintPreview(QStringLiteral("/p/相片.jpg"), kStrokes), asQByteArray(kSingleModelPreview));
         }},
        {"inpaintPreview without strokes", FunctionId::inpaint_preview, WireBytes().str("/p/a.jpg").count(0),
         WireBytes().success().bytes(kSingleModelPreview), true,
         [api]() mutable { return expectResult(api.inpaintPreview("/p/a.jpg", {}), asQByteArray(kSingleModelPreview)); }},
        {"releaseFaceRestoration", FunctionId::release_face_restoration, {}, text("已释放人脸修复模型"), true,
         [api]() mutable { return expectResult(api.releaseFaceRestoration(), QStringLiteral("已释放人脸修复模型")); }},
        {"releaseSuperResolution", FunctionId::release_super_resolution, {}, text("已释放超分模型"), true,
         [api]() mutable { return expectResult(api.releaseSuperResolution(), QStringLiteral("已释放超分模型")); }},
        {"restoreFaceImage", FunctionId::restore_face_image,
         WireBytes().str("/p/a.jpg").str("/o/b.png").boolean(true).boolean(false).u32(98).f32(0.7f),
         text("Face restoration completed"), true,
         [api]() mutable {
           // The two flags have different values, so swapping them is caught; the preview row
           // further down passes them the other way round.
           return expectResult(api.restoreFaceImage("/p/a.jpg", "/o/b.png", true, false, 98, 0.7f),
                               QStringLiteral("Face restoration completed"));
         }},
        {"restoreFacePreview", FunctionId::restore_face_preview,
         WireBytes().str("/p/a.jpg").boolean(false).boolean(true).f32(0.5f).optU32(3000),
         WireBytes().success().bytes(kSingleModelPreview), true,
         [api]() mutable {
           return expectResult(api.restoreFacePreview("/p/a.jpg", false, true, 0.5f, 3000u), asQByteArray(kSingleModelPreview));
         }},
        {"restoreFacePreview without a side", FunctionId::restore_face_preview,
         WireBytes().str("/p/a.jpg").boolean(false).boolean(false).f32(1).absent(), WireBytes().success().bytes(kSingleModelPreview),
         true,
         [api]() mutable {
           // A missing side is sent as one absent marker, where the row above sends a presence
           // marker and 3000.
           return expectResult(api.restoreFacePreview("/p/a.jpg", false, false, 1, std::nullopt), asQByteArray(kSingleModelPreview));
         }},
        {"takeSuperResolveImageResult", FunctionId::take_super_resolve_image_result, {},
         text("Super resolution completed"), true,
         [api]() mutable {
           return expectResult(api.takeSuperResolveImageResult(), QStringLiteral("Super resolution completed"));
         }},
    };
  }
};

TEST_F(EngineSingleModelApiTest, EachMethodSendsItsWireLayoutAndDecodesItsReply) {
  for (const auto& c : cases()) expectRoundTrip(fake, c);
}

TEST_F(EngineSingleModelApiTest, ErrorRepliesCarryTheEngineText) {
  for (const auto& c : cases()) expectErrorReply(fake, c);
}

TEST(EngineSuperResolutionOutcome, OnlyTheWholeMarkerMakesAFailureOfTheRest) {
  // The visible text has 29 characters, so a size of 30 means that the line break belongs to the
  // marker.
  EXPECT_EQ(QString::fromLatin1(kSuperResolutionErrorMarker).size(), 30);
  // Near misses that must come back unchanged: the marker without its line break, with one
  // underscore too few, not at the start, and no text at all.
  for (const char* kept : {"Super resolution completed", "__vx_super_resolution_error__", "__vx_super_resolution_error_\nx",
                           "x\n__vx_super_resolution_error__\nx", ""}) {
    EXPECT_EQ(superResolutionOutcome(QString::fromUtf8(kept)), QString::fromUtf8(kept)) << kept;
  }
  // The message is all that follows the marker. Only the marker's own line break is removed, so a
  // message of two lines keeps its inner one, and a marker with nothing behind it still fails,
  // with an empty message.
  const std::vector<std::pair<const char*, const char*>> failures = {
      {"__vx_super_resolution_error__\nx", "x"},
      {"__vx_super_resolution_error__\n超分模型未加载", "超分模型未加载"},
      {"__vx_super_resolution_error__\n", ""},
      {"__vx_super_resolution_error__\nline one\nline two", "line one\nline two"},
  };
  for (const auto& [outcome, message] : failures) {
    try {
      (void)superResolutionOutcome(QString::fromUtf8(outcome));
      // Reached only if the outcome was returned and not thrown; without it such a row would pass
      // unnoticed.
      ADD_FAILURE() << outcome << " did not fail";
    } catch (const EngineCallException& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(message));
    }
  }
}

// The longer side decides, whichever it is. 4000 × 9000 gives 9000 / 2 = 4500; 3000 × 100 gives
// 1500, which is raised to 3000; 2999 × 2999 stays just below the limit and gives none.
TEST(EngineFacePreviewSide, IsNoneBelow3000AndElseHalfTheLongSideAtLeast3000) {
  const std::vector<std::tuple<uint32_t, uint32_t, std::optional<uint32_t>>> cases = {
      {6000, 4000, 3000}, {8000, 5000, 4000}, {2000, 1500, std::nullopt}, {2999, 2999, std::nullopt},
      {3000, 100, 3000},  {4000, 9000, 4500},
  };
  for (const auto& [width, height, side] : cases) {
    EXPECT_EQ(restoreFacePreviewMaxSide(width, height), side) << width << "x" << height;
  }
}

TEST(EngineInpaintStroke, StrokesCompareByValue) {
  const InpaintStroke stroke{{1, 2}, 5, false};
  EXPECT_EQ(stroke, (InpaintStroke{{1, 2}, 5, false}));
  EXPECT_NE(stroke, (InpaintStroke{{1, 3}, 5, false}));
  EXPECT_NE(stroke, (InpaintStroke{{1, 2}, 5, true}));
  // Equality follows float comparison, in which NaN differs from itself. Two strokes with the same
  // bits are therefore unequal here, which a bytewise comparison would get wrong.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_NE((InpaintStroke{{1, 2}, nan, false}), (InpaintStroke{{1, 2}, nan, false})) << "NaN radii never match";
}

// superResolveImageWithProgress and superResolve have no row in cases(), so this list is where
// they are covered. The static restoreFaceImage takes one number after its flags, while the api
// method takes two.
TEST_F(EngineSingleModelApiTest, ForwardersRefuseBeforeTheBridgeIsStarted) {
  const ForwarderCase forwarders[] = {
      {"inpaintImage", [] { (void)EngineSingleModel::inpaintImage("/a.jpg", kStrokes, "/b.jpg"); }},
      {"inpaintPreview", [] { (void)EngineSingleModel::inpaintPreview("/a.jpg", kStrokes); }},
      {"releaseFaceRestoration", [] { (void)EngineSingleModel::releaseFaceRestoration(); }},
      {"releaseSuperResolution", [] { (void)EngineSingleModel::releaseSuperResolution(); }},
      {"restoreFaceImage", [] { (void)EngineSingleModel::restoreFaceImage("/a.jpg", "/b.jpg", false, false, 0.5f); }},
      {"restoreFacePreview", [] { (void)EngineSingleModel::restoreFacePreview("/a.jpg", false, false, 0.5f, {}); }},
      {"superResolveImageWithProgress", [] { (void)EngineSingleModel::superResolveImageWithProgress("/a", "/b", 2); }},
      {"takeSuperResolveImageResult", [] { (void)EngineSingleModel::takeSuperResolveImageResult(); }},
      {"superResolve", [] { (void)EngineSingleModel::superResolve("/a", "/b", 4, {}); }},
  };
  for (const auto& c : forwarders) expectRefusedBeforeInit(fake, c);
}

}  // namespace
}  // namespace test_support

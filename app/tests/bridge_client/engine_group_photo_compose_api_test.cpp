// Group-photo composition calls: wire layout and reply decoding, the preview and export results' markers, the
// timeline and export streams, the preview and the exports serialised per slot, the prior-edit shortcut, and
// forwarders before the bridge is started.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "bridge_client/api_call_case.h"
#include "bridge_client/bridge_client_fixture.h"
#include "bridge_client/engine_error_text.h"
#include "bridge_client/engine_group_photo_compose_api.h"
#include "bridge_client/engine_ogp_export_marker.h"
#include "bridge_client/engine_ogp_preview_marker.h"
#include "bridge_client/stream_items.h"
#include "bridge_client/wire_bytes.h"

namespace test_support {
namespace {

using bridge::ClusterProgress;
using bridge::FunctionId;

// A face with its five points, no 106 points, no parsing and no head pose.
bridge::FaceDetection composeFace() {
  bridge::FaceDetection face;
  face.box = {100, 120.5f, 80, 96};
  face.score = 1;
  // The trailing nullopt stands for the 106 points. They are an optional inside the landmarks, so
  // they get an absent flag of their own, separate from the flags for the parsings and the head
  // pose.
  face.landmarks = bridge::FaceLandmark{{120, 150}, {160, 151}, {140, 170}, {124, 190}, {156, 191}, std::nullopt};
  return face;
}

// Writes by hand what composeFace() must encode to, so the two have to change together. The
// one-byte 1 marks the landmarks as present, and five x, y pairs follow. The absent that closes
// that line is the 106 points, and the five on the next line are the two parsings and the three
// head pose angles. Returning the wire lets these writers nest.
WireBytes& writeComposeFace(WireBytes& wire) {
  wire.f32(100).f32(120.5f).f32(80).f32(96).f32(1);
  wire.u8(1).f32(120).f32(150).f32(160).f32(151).f32(140).f32(170).f32(124).f32(190).f32(156).f32(191).absent();
  return wire.absent().absent().absent().absent().absent();
}

bridge::OgpExpressionControls smileControls() {
  bridge::OgpExpressionControls controls;
  controls.smile = 0.75f;
  controls.crop_factor = 2.3f;
  return controls;
}

// Mirrors smileControls(): fourteen floats, of which the first twelve are the controls left at
// their defaults and the last two are smile and crop_factor. A control added to or moved in the
// struct shifts this layout.
WireBytes& writeSmileControls(WireBytes& wire) {
  for (int i = 0; i < 12; ++i) wire.f32(0);
  return wire.f32(0.75f).f32(2.3f);
}

// A direct replacement of the face by itself.
bridge::OgpReplaceOp directOp() {
  bridge::OgpReplaceOp op;
  op.donor_image_path = "/p/供体.jpg";
  op.target_face = composeFace();
  op.donor_face = composeFace();
  op.fusion_mode = 1;
  op.expression_weight = 1;
  op.face_sharpen_amount = 0.2f;
  op.crop_scale = 2.3f;
  return op;
}

// Mirrors directOp(). The inner call writes the donor path and the target face, the outer one the
// donor face. Then come the fusion mode as an integer, two false flags, the expression weight, two
// floats left at zero, the sharpening 0.2, the crop scale 2.3 and an absent optional.
WireBytes& writeDirectOp(WireBytes& wire) {
  writeComposeFace(writeComposeFace(wire.str("/p/供体.jpg")));
  return wire.u32(1).boolean(false).boolean(false).f32(1).f32(0).f32(0).f32(0.2f).f32(2.3f).absent();
}

// The first member is a flat list of floats, so it is counted on the wire as 4 values and not as
// two points. The next five values travel as single precision and the last two as 32-bit integers.
const bridge::OgpCloneStampStroke kEraserStroke{{1, 2, 3, 4}, 12, 0, 0, 0.5f, 0.25f, 1, 7};

// A packed image is an eight-byte header, the width and then the height as little-endian 32-bit
// integers, followed by four bytes per pixel. Here that is 2 by 1, so 8 bytes of header and 2 * 1
// * 4 = 8 bytes of pixels make 16 in total.
const std::vector<uint8_t> kPackedTwoByOne{2, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 255, 4, 5, 6, 255};

// Builds an error result as it arrives in place of a packed image: the marker, one line feed, then
// the message up to the end of the buffer, with no length and no terminator.
std::vector<uint8_t> markerBytes(const std::string& text) {
  const std::string marked = "__vx_ogp_preview_error__\n" + text;
  return {marked.begin(), marked.end()};
}

// Two characters of three bytes each, 120 times. The marker and its line feed take 25 bytes, so of
// the first 256 bytes 231 belong to this message, which is 77 characters. The remaining 489 bytes
// come back only if the message is read from the whole buffer.
std::string longChineseMessage() {
  std::string text;
  for (int i = 0; i < 120; ++i) text += "融合";  // 720 bytes: the marker probe cuts through it
  return text;
}

// Holds the table of plain calls that the round-trip and error tests share, and the port lookup
// for the tests that must answer a stream they never get to hold.
class EngineGroupPhotoComposeApiTest : public BridgeClientTest {
 protected:
  // Builds one entry per call: name, function id, expected arguments, canned reply, whether the
  // call returns a value, and the call itself. The flag is false just for the two cache-clearing
  // calls, which reply with a bare success. The lambdas copy the api and the expected values
  // because they run after this function has returned, when its locals are gone.
  std::vector<ApiCallCase> cases() {
    EngineGroupPhotoComposeApi api(client());
    WireBytes expressionArgs;
    // The writers nest from the inside out: the path goes first, then the face, then the fourteen
    // controls, and the final 0.5 is chained onto the wire they return.
    writeSmileControls(writeComposeFace(expressionArgs.str("/p/合影.jpg"))).f32(0.5f);
    WireBytes sourceCropArgs;
    writeComposeFace(sourceCropArgs.str("/p/合影.jpg")).f32(2.8f);
    WireBytes warmArgs;
    writeComposeFace(warmArgs.str("/p/合影.jpg")).boolean(true);
    WireBytes roiArgs;
    // The same call carries two sizes in different types: 6000 by 4000 as integers and 3000 by
    // 2000 as single-precision floats.
    roiArgs.str("/p/合影.jpg").str("/p/原图.jpg").u32(6000).u32(4000).f32(3000).f32(2000);
    // The region is handed over as an OgpRectF but travels as four floats. 10.5 and 20.25 are
    // exact in single precision, so narrowing them cannot blur the comparison. The count of 1 that
    // follows opens the list of replace operations.
    roiArgs.f32(10.5f).f32(20.25f).f32(640).f32(480).count(1);
    // After the single operation comes a list of one stroke, whose own list holds four floats. The
    // stroke is the one in kEraserStroke, and its two closing integers are written on the next
    // line.
    writeDirectOp(roiArgs).count(1).count(4).f32(1).f32(2).f32(3).f32(4).f32(12).f32(0).f32(0).f32(0.5f).f32(0.25f);
    roiArgs.u32(1).u32(7);
    const bridge::OgpInpaintFusionRoiResult roi{kPackedTwoByOne, 10, 20, 2, 1, true};
    const QByteArray packed = asQByteArray(kPackedTwoByOne);
    const QByteArray jpeg("\xFF\xD8\xFF\xD9", 4);
    WireBytes cloneArgs;
    // Paths, strokes, the output path and the number 95 come before the size, and the size is sent
    // as floats here as well. The stroke bytes repeat those in roiArgs and must follow
    // kEraserStroke.
    cloneArgs.str("/out/成片.jpg").str("/p/原图.jpg").count(1).count(4).f32(1).f32(2).f32(3).f32(4).f32(12).f32(0);
    cloneArgs.f32(0).f32(0.5f).f32(0.25f).u32(1).u32(7).str("/out/成片.jpg").u32(95).f32(3000).f32(2000);
    WireBytes priorArgs;
    // The buffer goes first with its own length, then the list of edits. An edit is its patch
    // path, nine doubles and four 32-bit integers, in the order of the braced values in prior
    // below.
    priorArgs.bytes(kPackedTwoByOne).count(1).str("/p/.ai/无.png");
    for (double v : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 0.5}) priorArgs.f64(v);
    // The four integers that end the edit are followed by the canvas, 4 by 4. The buffer's header
    // says 2 by 1, and this mismatch is what makes the call reach the engine, whether or not the
    // patch file exists. With a matching size and a missing patch the call would return at once
    // and send nothing.
    priorArgs.u32(9).u32(10).u32(0).u32(0).u32(4).u32(4);
    const bridge::OgpAiInpaintPriorEdit prior{"/p/.ai/无.png", {1, 2, 3, 4, 5, 6, 7, 8, 0.5, 9, 10, 0, 0}};
    WireBytes uploadArgs;
    // Unlike the fusion region above, the four region values stay in double precision here.
    uploadArgs.bytes(kPackedTwoByOne).f64(0.5).f64(0.25).f64(1).f64(1).u32(2048).boolean(false);
    WireBytes uploadReply;
    // The reply holds two encoded buffers, then the nine doubles and four integers of the same
    // placement type that a prior edit carries, then a packed image and two closing integers.
    uploadReply.success().bytes({0xFF, 0xD8}).bytes({0x89, 0x50});
    for (double v : {0.0, 0.0, 2.0, 1.0, 0.0, 0.0, 1.0, 1.0, 1.0}) uploadReply.f64(v);
    uploadReply.u32(2).u32(1).u32(0).u32(0).bytes(kPackedTwoByOne).u32(3).u32(4);
    const bridge::OgpAiInpaintUploadResult upload{
        {0xFF, 0xD8}, {0x89, 0x50}, {0, 0, 2, 1, 0, 0, 1, 1, 1, 2, 1, 0, 0}, kPackedTwoByOne, 3, 4};

    return {
        {"optimalGroupPhotoCloneStampApply", FunctionId::optimal_group_photo_clone_stamp_apply, cloneArgs,
         WireBytes().success().str("/out/成片.jpg"), true,
         [api]() mutable {
           return expectResult(api.optimalGroupPhotoCloneStampApply("/out/成片.jpg", "/p/原图.jpg", {kEraserStroke},
                                                                    "/out/成片.jpg", 95, 3000, 2000),
                               QStringLiteral("/out/成片.jpg"));
         }},
        {"optimalGroupPhotoApplyPriorAiEditsOnPacked on a canvas of another size",
         FunctionId::optimal_group_photo_apply_prior_ai_edits_on_packed, priorArgs,
         WireBytes().success().bytes(kPackedTwoByOne), true,
         [api, packed, prior]() mutable {
           return expectResult(api.optimalGroupPhotoApplyPriorAiEditsOnPacked(packed, {prior}, 4, 4), packed);
         }},
        {"optimalGroupPhotoPrepareAiInpaintReference", FunctionId::optimal_group_photo_prepare_ai_inpaint_reference,
         WireBytes().bytes({1, 2, 3}).boolean(true).u32(0), WireBytes().success().bytes({0xFF, 0xD8, 0xFF, 0xD9}), true,
         [api, jpeg]() mutable {
           return expectResult(api.optimalGroupPhotoPrepareAiInpaintReference(QByteArray("\x01\x02\x03", 3), true, 0),
                               jpeg);
         }},
        {"optimalGroupPhotoPrepareAiInpaintUpload", FunctionId::optimal_group_photo_prepare_ai_inpaint_upload,
         uploadArgs, uploadReply, true,
         [api, packed, upload]() mutable {
           return expectResult(api.optimalGroupPhotoPrepareAiInpaintUpload(packed, 0.5, 0.25, 1, 1, 2048, false),
                               upload);
         }},
        {"takeOptimalGroupPhotoExportBatchResult", FunctionId::take_optimal_group_photo_export_batch_result, {},
         WireBytes().success().str("/out/素材"), true,
         [api]() mutable {
           return expectResult(api.takeOptimalGroupPhotoExportBatchResult(), QStringLiteral("/out/素材"));
         }},
        {"clearOptimalGroupPhotoLayerCache", FunctionId::clear_optimal_group_photo_layer_cache, {}, successMessage(),
         false, [api]() mutable { return api.clearOptimalGroupPhotoLayerCache(); }},
        {"optimalGroupPhotoClearPreviewBaseCache", FunctionId::optimal_group_photo_clear_preview_base_cache, {},
         successMessage(), false, [api]() mutable { return api.optimalGroupPhotoClearPreviewBaseCache(); }},
        {"takeOptimalGroupPhotoPreviewBatchResult", FunctionId::take_optimal_group_photo_preview_batch_result, {},
         WireBytes().success().bytes(kPackedTwoByOne), true,
         [api, packed]() mutable { return expectResult(api.takeOptimalGroupPhotoPreviewBatchResult(), packed); }},
        {"optimalGroupPhotoExpressionEditCropPreview", FunctionId::optimal_group_photo_expression_edit_crop_preview,
         expressionArgs, WireBytes().success().bytes({0xFF, 0xD8, 0xFF, 0xD9}), true,
         [api, jpeg]() mutable {
           return expectResult(api.optimalGroupPhotoExpressionEditCropPreview("/p/合影.jpg", composeFace(),
                                                                              smileControls(), 0.5f),
                               jpeg);
         }},
        {"optimalGroupPhotoExpressionEditSourceCropPreview",
         FunctionId::optimal_group_photo_expression_edit_source_crop_preview, sourceCropArgs,
         WireBytes().success().bytes({0xFF, 0xD8, 0xFF, 0xD9}), true,
         [api, jpeg]() mutable {
           return expectResult(api.optimalGroupPhotoExpressionEditSourceCropPreview("/p/合影.jpg", composeFace(), 2.8f),
                               jpeg);
         }},
        {"optimalGroupPhotoLoadFusedPreviewJpegToPacked",
         FunctionId::optimal_group_photo_load_fused_preview_jpeg_to_packed,
         WireBytes().str("/p/.fused/一.jpg").u32(8000).u32(6000), WireBytes().success().bytes(kPackedTwoByOne), true,
         [api, packed]() mutable {
           return expectResult(api.optimalGroupPhotoLoadFusedPreviewJpegToPacked("/p/.fused/一.jpg", 8000, 6000),
                               packed);
         }},
        {"optimalGroupPhotoPrepareInpaintFusionRoi sends its region as a box of single-precision values",
         FunctionId::optimal_group_photo_prepare_inpaint_fusion_roi, roiArgs,
         WireBytes().success().bytes(kPackedTwoByOne).u32(10).u32(20).u32(2).u32(1).boolean(true), true,
         [api, roi]() mutable {
           return expectResult(api.optimalGroupPhotoPrepareInpaintFusionRoi("/p/合影.jpg", "/p/原图.jpg", 6000, 4000,
                                                                            3000, 2000, OgpRectF{10.5, 20.25, 640, 480},
                                                                            {directOp()}, {kEraserStroke}),
                               roi);
         }},
        {"optimalGroupPhotoWarmLpLandmarks", FunctionId::optimal_group_photo_warm_lp_landmarks, warmArgs,
         WireBytes().success().str("ok"), true,
         [api]() mutable {
           return expectResult(api.optimalGroupPhotoWarmLpLandmarks("/p/合影.jpg", composeFace(), true),
                               QStringLiteral("ok"));
         }},
        {"optimalGroupPhotoWarmPreviewBase", FunctionId::optimal_group_photo_warm_preview_base,
         WireBytes().str("/p/合影.jpg"), WireBytes().success().str("ok"), true,
         [api]() mutable {
           return expectResult(api.optimalGroupPhotoWarmPreviewBase("/p/合影.jpg"), QStringLiteral("ok"));
         }},
    };
  }

  // The stream port that the last call wrote as its final argument, after `before` bytes of other arguments.
  int64_t streamPortOfLastCall(size_t before) const {
    // Works only while the port is the last argument. It is sent as a decimal string, so the 4
    // skips the string's length prefix and the rest of the buffer is digits. If `before` is off,
    // the number read is wrong or std::stoll throws.
    const Bytes& args = lastCall().arguments;
    return std::stoll(std::string(args.begin() + static_cast<std::ptrdiff_t>(before + 4), args.end()));
  }
};

TEST_F(EngineGroupPhotoComposeApiTest, EachMethodSendsItsWireLayoutAndDecodesItsReply) {
  // An entry added to cases() is checked here and in the error test below without further code.
  for (const auto& c : cases()) expectRoundTrip(fake, c);
}

TEST_F(EngineGroupPhotoComposeApiTest, ErrorRepliesCarryTheEngineText) {
  for (const auto& c : cases()) expectErrorReply(fake, c);

  // Beyond the table, real engine texts in Chinese and in English must come through unchanged,
  // including a path inside the message.
  EngineGroupPhotoComposeApi api(client());
  auto warm = api.optimalGroupPhotoWarmPreviewBase("/p/无.jpg");
  reply(errorMessage("底图不存在: /p/无.jpg"));
  EXPECT_EQ(engineErrorOf(std::move(warm)), QStringLiteral("底图不存在: /p/无.jpg"));
  auto taken = api.takeOptimalGroupPhotoPreviewBatchResult();
  reply(errorMessage("no preview batch result available"));
  EXPECT_EQ(engineErrorOf(std::move(taken)), QStringLiteral("no preview batch result available"));
}

TEST_F(EngineGroupPhotoComposeApiTest, PreviewResultIsPackedUnlessItStartsWithTheMarkerAndALineFeed) {
  const std::string longMessage = longChineseMessage();
  // The marker is complete but the message follows it directly. Without the line feed the buffer
  // has to count as image data.
  const std::vector<uint8_t> almostMarker = [] {
    const std::string text = "__vx_ogp_preview_error__timeline is empty";
    return std::vector<uint8_t>(text.begin(), text.end());
  }();
  std::vector<uint8_t> malformedHead = markerBytes("底图损坏");
  // 0xFF cannot occur in valid UTF-8. A check that first decoded the buffer and dropped malformed
  // bytes would find the marker at the front, whereas here it starts at the second byte, so the
  // buffer must come back as it is.
  malformedHead.insert(malformedHead.begin(), 0xFF);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::optional<std::string> error;  // none: the bytes come back unchanged
  } cases[] = {
      {"packed image", kPackedTwoByOne, std::nullopt},
      {"nothing", {}, std::nullopt},
      {"marker without its line feed", almostMarker, std::nullopt},
      {"a malformed byte before the marker", malformedHead, std::nullopt},
      {"marker and line feed", markerBytes("timeline is empty"), "timeline is empty"},
      {"marker with an empty message", markerBytes(""), ""},
      {"message beyond the first 256 bytes", markerBytes(longMessage), longMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Tests the optional and not its text, because the marker with an empty message expects an
    // error whose message is "". That case must still throw.
    if (!c.error) {
      EXPECT_EQ(ogpPackedOrPreviewError(c.bytes), asQByteArray(c.bytes));
      continue;
    }
    try {
      (void)ogpPackedOrPreviewError(c.bytes);
      // Reached when the call returns normally, which for these inputs is a failure. An exception
      // of another type is not caught here, and the test framework reports it.
      ADD_FAILURE() << "the marker was not raised";
    } catch (const EngineCallException& e) {
      EXPECT_EQ(e.message(), QString::fromStdString(*c.error));
    }
  }

  // The same rule seen through the take call: the reply is a success on the wire, and only the
  // marker in its payload turns it into an exception.
  EngineGroupPhotoComposeApi api(client());
  auto taken = api.takeOptimalGroupPhotoPreviewBatchResult();
  reply(WireBytes().success().bytes(markerBytes("timeline produced no output")));
  EXPECT_EQ(engineErrorOf(std::move(taken)), QStringLiteral("timeline produced no output"));
}

TEST_F(EngineGroupPhotoComposeApiTest, PreviewStreamEndsAtItsCloseMarkerAndLeavesTheOutcomeToTheTake) {
  EngineGroupPhotoComposeApi api(client());
  std::vector<QString> uncaught;
  // Once the stream has ended at its close marker nobody is waiting for the job's reply, so a
  // failure in it surfaces here. The exception has to be rethrown inside the handler before its
  // message can be read.
  client().setUncaughtErrorHandler([&uncaught](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const EngineCallException& e) {
      uncaught.push_back(e.message());
    }
  });
  // A step of kind 1 carries a patch path and its placement and leaves the list of replace
  // operations empty. The JPEG export test below sends the opposite form, kind 0 with one
  // operation, an empty path and a zero placement.
  const bridge::OgpFusionComposeStep patchStep{1, {}, "/p/.ai/1.png", {1, 2, 3, 4, 5, 6, 7, 8, 0.5, 9, 10, 0, 0}};
  auto stream = api.optimalGroupPhotoComposeFusionTimelinePreviewWithProgress("/p/合影.jpg", {patchStep});
  // These tests spell the function id out as a number, where cases() goes through the FunctionId
  // names. A renumbered enum therefore shows up as a mismatch here.
  EXPECT_EQ(lastCall().functionId, 70);
  EXPECT_EQ(lastCall().arguments,
            Bytes(WireBytes()
                      .str("/p/合影.jpg").count(1).u32(1).count(0).str("/p/.ai/1.png")
                      .f64(1).f64(2).f64(3).f64(4).f64(5).f64(6).f64(7).f64(8).f64(0.5).u32(9).u32(10).u32(0).u32(0)
                      .str(std::to_string(stream.port()))));
  const std::vector<ClusterProgress> sent{{"ogp_preview_batch", 0, 1, 0.04, "正在加载底图…"}};
  // The items and the close marker are posted before anything reads the stream, so it has to keep
  // them until the reader comes.
  for (const auto& item : sent) ASSERT_TRUE(fake.post(stream.port(), successMessage(item)));
  ASSERT_TRUE(fake.post(stream.port(), closeMessage()));
  // Reading finishes although the job has not replied yet, which shows that the close marker alone
  // ends this stream.
  EXPECT_EQ(runUntilDone(readToEnd(std::move(stream))), sent);
  // The failure arrives after the stream is finished. Dispatching the posted events brings it to
  // the handler before the check below looks at the list.
  reply(errorMessage("timeline produced no output"));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(uncaught, std::vector<QString>{QStringLiteral("timeline produced no output")});
}

// In contrast to the preview stream, there is no take call here that could report the outcome. The
// stream therefore has to raise the job's failure itself, after handing out the items posted
// before the close marker.
TEST_F(EngineGroupPhotoComposeApiTest, JpegExportStreamEndsWithTheJobsOwnFailure) {
  EngineGroupPhotoComposeApi api(client());
  auto stream = api.optimalGroupPhotoComposeFusionTimelineExportToJpegWithProgress(
      "/p/合影.jpg", {bridge::OgpFusionComposeStep{0, {directOp()}, "", {}}}, "/out/成片.jpg", 2000, 95);
  WireBytes expected;
  expected.str("/p/合影.jpg").count(1).u32(0).count(1);
  writeDirectOp(expected).str("");
  // The step has no patch, but its placement is still sent in full: nine zero doubles and then
  // four zero integers, with no absent flag to shorten it.
  for (int i = 0; i < 9; ++i) expected.f64(0);
  expected.u32(0).u32(0).u32(0).u32(0).str("/out/成片.jpg").u32(2000).u32(95).str(std::to_string(stream.port()));
  EXPECT_EQ(lastCall().functionId, 68);
  EXPECT_EQ(lastCall().arguments, Bytes(expected));
  ASSERT_TRUE(fake.post(stream.port(), progressItem("ogp_preview_batch", 0, 1, 0.95, "正在写入成片…")));
  ASSERT_TRUE(fake.post(stream.port(), closeMessage()));
  reply(errorMessage("timeline produced no output"));
  // Kept outside the coroutine so that the items read before the exception can still be checked. A
  // reader that returns its list at the end would lose them when it throws.
  std::vector<ClusterProgress> items;
  // The lambda is a coroutine that captures by reference, and its captures live in the lambda
  // object. It needs this name so that it outlives the task. Calling a temporary lambda would
  // leave the task with dangling captures.
  const auto reading = [&]() -> QCoro::Task<> {
    while (std::optional<ClusterProgress> item = co_await stream.next()) items.push_back(*item);
  };
  EXPECT_EQ(engineErrorOf(reading()), QStringLiteral("timeline produced no output"));
  EXPECT_EQ(items, (std::vector<ClusterProgress>{{"ogp_preview_batch", 0, 1, 0.95, "正在写入成片…"}}));
}

// Two previews share one held result in the engine, so a preview owns the slot from its start
// until its take has answered. The test steps through both by hand and counts dispatched calls to
// see who holds the slot: 1 and 2 belong to the first preview, 3 and 4 to the second.
TEST_F(EngineGroupPhotoComposeApiTest, OverlappingPreviewsEachTakeTheirOwnResult) {
  EngineGroupPhotoComposeApi api(client());
  std::vector<std::string> progressOf;
  auto first = api.composeFusionTimelinePreview(
      "/p/一.jpg", {}, [&](const ClusterProgress& item) { progressOf.push_back("一 " + item.message); });
  auto second = api.composeFusionTimelinePreview(
      "/p/二.jpg", {}, [&](const ClusterProgress& item) { progressOf.push_back("二 " + item.message); });
  ASSERT_EQ(fake.dispatched.size(), 1u) << "the second preview waits for the slot";
  EXPECT_EQ(lastCall().functionId, 70);
  // Everything in front of the port: the path and an empty step list. The size serves both
  // previews because 一 and 二 take three UTF-8 bytes each, so their paths are equally long.
  const size_t pathAndNoSteps = Bytes(WireBytes().str("/p/一.jpg").count(0)).size();
  int64_t port = streamPortOfLastCall(pathAndNoSteps);
  ASSERT_TRUE(fake.post(port, progressItem("ogp_preview_batch", 1, 1, 0.85, "第一张")));
  ASSERT_TRUE(fake.post(port, closeMessage()));
  // The job's reply and the close marker are both in. Dispatching the posted events lets the
  // preview go on to call 122, which fetches the image.
  reply(successMessage());
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(fake.dispatched.size(), 2u);
  EXPECT_EQ(lastCall().functionId, 122);
  reply(WireBytes().success().bytes(kPackedTwoByOne));
  EXPECT_EQ(runUntilDone(std::move(first)), asQByteArray(kPackedTwoByOne));

  // The waiting preview is resumed through a posted event, not inside the first one's completion,
  // so its call appears only after this dispatch.
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(fake.dispatched.size(), 3u) << "the slot is handed on once the first take is done";
  EXPECT_EQ(lastCall().functionId, 70);
  port = streamPortOfLastCall(pathAndNoSteps);
  ASSERT_TRUE(fake.post(port, progressItem("ogp_preview_batch", 1, 1, 0.85, "第二张")));
  ASSERT_TRUE(fake.post(port, closeMessage()));
  // A failed job does not end the preview: the take is still sent as the fourth call, and the
  // marker in its answer supplies the error. Skipping the take would leave that result unread.
  reply(errorMessage("timeline is empty"));
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(fake.dispatched.size(), 4u);
  reply(WireBytes().success().bytes(markerBytes("timeline is empty")));
  EXPECT_EQ(engineErrorOf(std::move(second)), QStringLiteral("timeline is empty"));
  EXPECT_EQ(progressOf, (std::vector<std::string>{"一 第一张", "二 第二张"}));
  // The slot must come free on the error path too, otherwise a later preview would wait for good.
  EXPECT_FALSE(client().heldResultLock(EngineHeldSlot::preview).isHeld()) << "a failed take releases the slot";
}

// Follows the rule of the preview marker, but for a text result with a marker of its own. An empty
// text and an output folder are ordinary results.
TEST_F(EngineGroupPhotoComposeApiTest, ExportResultIsTheTextUnlessItStartsWithTheMarkerAndALineFeed) {
  const struct {
    const char* name;
    std::string text;
    std::optional<std::string> error;  // none: the text comes back unchanged
  } cases[] = {
      {"ok", "ok", std::nullopt},
      {"empty", "", std::nullopt},
      {"a written folder", "/out/素材", std::nullopt},
      {"marker without its line feed", "__vx_ogp_export_error__layer_names", std::nullopt},
      {"marker and line feed", "__vx_ogp_export_error__\n创建 /out/a.psd", "创建 /out/a.psd"},
      {"marker with an empty message", "__vx_ogp_export_error__\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // As with the preview, the optional decides and not the text, since the marker followed by an
    // empty message must still throw.
    if (!c.error) {
      EXPECT_EQ(ogpExportResultOrError(c.text), QString::fromStdString(c.text));
      continue;
    }
    try {
      (void)ogpExportResultOrError(c.text);
      ADD_FAILURE() << "the marker was not raised";
    } catch (const EngineCallException& e) {
      EXPECT_EQ(e.message(), QString::fromStdString(*c.error));
    }
  }
}

// The engine is skipped when two things hold together: no edit has a patch file left on disk, and
// the buffer's header gives a nonzero size equal to the requested one. The buffer is then returned
// as it came.
TEST_F(EngineGroupPhotoComposeApiTest, PriorEditsSkipTheEngineOnlyWhenNoPatchIsLeftAndTheHeaderStatesTheSize) {
  QTemporaryDir dir;
  const QString leftPath = dir.filePath(QStringLiteral("留下.png"));
  QFile left(leftPath);
  ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  // A single byte that is no image will do, since what counts here is whether the file exists.
  left.write("x");
  left.close();
  const bridge::OgpAiInpaintPriorEdit gone{dir.filePath(QStringLiteral("无.png")).toStdString(), {}};
  const bridge::OgpAiInpaintPriorEdit kept{leftPath.toStdString(), {}};
  const QByteArray packed = asQByteArray(kPackedTwoByOne);
  // Asking for 1 by 2 keeps the pixel count of the 2 by 1 buffer, so comparing areas or lengths
  // would not notice the difference. The zero side agrees with its header and still has to go to
  // the engine. Seven bytes are one short of the eight-byte header, so no size can be read from
  // them.
  const struct {
    const char* name;
    QByteArray buffer;
    std::vector<bridge::OgpAiInpaintPriorEdit> edits;
    uint32_t width, height;
    bool callsEngine;
  } cases[] = {
      {"no edit", packed, {}, 2, 1, false},
      {"only edits whose file is gone", packed, {gone, gone}, 2, 1, false},
      {"an edit whose file is left", packed, {gone, kept}, 2, 1, true},
      {"another size", packed, {}, 1, 2, true},
      {"a zero side", asQByteArray({0, 0, 0, 0, 1, 0, 0, 0}), {}, 0, 1, true},
      {"a buffer shorter than its header", packed.left(7), {}, 2, 1, true},
  };
  EngineGroupPhotoComposeApi api(client());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = fake.dispatched.size();
    auto applied = api.optimalGroupPhotoApplyPriorAiEditsOnPacked(c.buffer, c.edits, c.width, c.height);
    // The fake keeps the calls of the earlier cases, so the count is compared with its value
    // before this call.
    ASSERT_EQ(fake.dispatched.size(), before + (c.callsEngine ? 1 : 0));
    if (c.callsEngine) {
      EXPECT_EQ(lastCall().functionId, 64);
      reply(WireBytes().success().bytes(kPackedTwoByOne));
    }
    // With a call the result is the engine's reply. Without one it must equal the buffer passed
    // in.
    EXPECT_EQ(runUntilDone(std::move(applied)), c.callsEngine ? packed : c.buffer);
  }
}

// The PSD and the material pack are different calls but leave their result in the same place, so
// they queue for one slot just as two previews do.
TEST_F(EngineGroupPhotoComposeApiTest, TwoExportsInFlightEachTakeTheirOwnResult) {
  EngineGroupPhotoComposeApi api(client());
  std::vector<std::string> progressOf;
  // One operation with one layer name, and one extra layer: a name, four integers and four bytes
  // of pixel data. The empty list after it is sent as a count of zero.
  auto psd = api.exportLayeredPsd("/p/合影.jpg", {directOp()}, {"甲"}, "/out/合影.psd", 0,
                                  {{"仿制图章", 2, 1, 1, 1, {10, 20, 30, 255}}}, {},
                                  [&](const ClusterProgress& item) { progressOf.push_back("psd " + item.stage); });
  auto pack = api.exportMaterialPack("/p/合影.jpg", {}, {}, "/out/素材", 2000, 3000, 2000, {},
                                     [&](const ClusterProgress& item) { progressOf.push_back("pack " + item.stage); });
  ASSERT_EQ(fake.dispatched.size(), 1u) << "the second export waits for the slot";
  EXPECT_EQ(lastCall().functionId, 76);
  WireBytes psdArgs;
  psdArgs.str("/p/合影.jpg").count(1);
  writeDirectOp(psdArgs).count(1).str("甲").str("/out/合影.psd").u32(0).count(1).str("仿制图章").u32(2).u32(1).u32(1).u32(1);
  psdArgs.bytes({10, 20, 30, 255}).count(0);
  // The size has to be taken before the port is appended to psdArgs on the next line, because it
  // marks where the port begins.
  int64_t port = streamPortOfLastCall(Bytes(psdArgs).size());
  EXPECT_EQ(lastCall().arguments, Bytes(psdArgs.str(std::to_string(port))));
  ASSERT_TRUE(fake.post(port, progressItem("ogp_export_batch", 1, 1, 0.5, "")));
  ASSERT_TRUE(fake.post(port, closeMessage()));
  reply(successMessage());
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(fake.dispatched.size(), 2u);
  // Call 121 fetches the text result of either export. The pack below ends with the same take.
  EXPECT_EQ(lastCall().functionId, 121);
  reply(WireBytes().success().str("ok"));
  EXPECT_EQ(runUntilDone(std::move(psd)), QStringLiteral("ok"));

  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(fake.dispatched.size(), 3u) << "the slot is handed on once the first take is done";
  EXPECT_EQ(lastCall().functionId, 74);
  WireBytes packArgs;
  // 2000 goes out as an integer and the 3000 by 2000 size as floats. The two empty lists before
  // the folder and the one at the end are zero counts.
  packArgs.str("/p/合影.jpg").count(0).count(0).str("/out/素材").u32(2000).f32(3000).f32(2000).count(0);
  port = streamPortOfLastCall(Bytes(packArgs).size());
  EXPECT_EQ(lastCall().arguments, Bytes(packArgs.str(std::to_string(port))));
  ASSERT_TRUE(fake.post(port, progressItem("ogp_export_batch", 1, 1, 0.94, "")));
  ASSERT_TRUE(fake.post(port, closeMessage()));
  // The job fails, yet the take still follows as the fourth call. The error that the caller sees
  // is read from the marker in that answer, not from this reply.
  reply(errorMessage("创建 /out/素材"));
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(fake.dispatched.size(), 4u);
  reply(WireBytes().success().str("__vx_ogp_export_error__\n创建 /out/素材"));
  EXPECT_EQ(engineErrorOf(std::move(pack)), QStringLiteral("创建 /out/素材"));
  // Each callback got its own export's item and nothing from the other, in the order in which the
  // slot was held.
  EXPECT_EQ(progressOf, (std::vector<std::string>{"psd ogp_export_batch", "pack ogp_export_batch"}));
  EXPECT_FALSE(client().heldResultLock(EngineHeldSlot::exportBatch).isHeld()) << "a failed take releases the slot";
}

TEST_F(EngineGroupPhotoComposeApiTest, ForwardersRefuseBeforeTheBridgeIsStarted) {
  // Covers the forwarders on EngineApi, including the composed calls that wait for a slot. The
  // results are dropped and never awaited, and the arguments are placeholders that no engine gets
  // to see.
  const ForwarderCase forwarders[] = {
      {"clearOptimalGroupPhotoLayerCache", [] { (void)EngineApi::clearOptimalGroupPhotoLayerCache(); }},
      {"optimalGroupPhotoClearPreviewBaseCache", [] { (void)EngineApi::optimalGroupPhotoClearPreviewBaseCache(); }},
      {"optimalGroupPhotoComposeFusionTimelineExportToJpegWithProgress",
       [] {
         (void)EngineApi::optimalGroupPhotoComposeFusionTimelineExportToJpegWithProgress("/p/a.jpg", {}, "/o.jpg", 0,
                                                                                         95);
       }},
      {"optimalGroupPhotoComposeFusionTimelinePreviewWithProgress",
       [] { (void)EngineApi::optimalGroupPhotoComposeFusionTimelinePreviewWithProgress("/p/a.jpg", {}); }},
      {"takeOptimalGroupPhotoPreviewBatchResult", [] { (void)EngineApi::takeOptimalGroupPhotoPreviewBatchResult(); }},
      {"composeFusionTimelinePreview", [] { (void)EngineApi::composeFusionTimelinePreview("/p/a.jpg", {}); }},
      {"optimalGroupPhotoExpressionEditCropPreview",
       [] { (void)EngineApi::optimalGroupPhotoExpressionEditCropPreview("/p/a.jpg", composeFace(), {}, 0); }},
      {"optimalGroupPhotoExpressionEditSourceCropPreview",
       [] { (void)EngineApi::optimalGroupPhotoExpressionEditSourceCropPreview("/p/a.jpg", composeFace(), 2.3f); }},
      {"optimalGroupPhotoLoadFusedPreviewJpegToPacked",
       [] { (void)EngineApi::optimalGroupPhotoLoadFusedPreviewJpegToPacked("/p/a.jpg", 10, 10); }},
      {"optimalGroupPhotoPrepareInpaintFusionRoi",
       [] {
         (void)EngineApi::optimalGroupPhotoPrepareInpaintFusionRoi("/p/a.jpg", "/p/a.jpg", 10, 10, 10, 10, {}, {}, {});
       }},
      {"optimalGroupPhotoWarmLpLandmarks",
       [] { (void)EngineApi::optimalGroupPhotoWarmLpLandmarks("/p/a.jpg", composeFace(), false); }},
      {"optimalGroupPhotoWarmPreviewBase", [] { (void)EngineApi::optimalGroupPhotoWarmPreviewBase("/p/a.jpg"); }},
      {"optimalGroupPhotoExportBatchPsdWithProgress",
       [] { (void)EngineApi::optimalGroupPhotoExportBatchPsdWithProgress("/p/a.jpg", {}, {}, "/o.psd", 0, {}, {}); }},
      {"optimalGroupPhotoExportBatchMaterialPackWithProgress",
       [] { (void)EngineApi::optimalGroupPhotoExportBatchMaterialPackWithProgress("/p/a.jpg", {}, {}, "/o", 0, 1, 1, {}); }},
      {"takeOptimalGroupPhotoExportBatchResult", [] { (void)EngineApi::takeOptimalGroupPhotoExportBatchResult(); }},
      {"exportLayeredPsd", [] { (void)EngineApi::exportLayeredPsd("/p/a.jpg", {}, {}, "/o.psd", 0, {}, {}); }},
      {"exportMaterialPack", [] { (void)EngineApi::exportMaterialPack("/p/a.jpg", {}, {}, "/o", 0, 1, 1, {}); }},
      {"optimalGroupPhotoCloneStampApply",
       [] { (void)EngineApi::optimalGroupPhotoCloneStampApply("/p/a.jpg", "/p/a.jpg", {}, "/o.jpg", 95, 1, 1); }},
      {"optimalGroupPhotoApplyPriorAiEditsOnPacked",
       [] { (void)EngineApi::optimalGroupPhotoApplyPriorAiEditsOnPacked(QByteArray(), {}, 1, 1); }},
      {"optimalGroupPhotoPrepareAiInpaintUpload",
       [] { (void)EngineApi::optimalGroupPhotoPrepareAiInpaintUpload(QByteArray(), 0, 0, 1, 1, 1024, false); }},
  };
  for (const auto& c : forwarders) expectRefusedBeforeInit(fake, c);
}

}  // namespace
}  // namespace test_support

// The top-level forwarders on the process-wide bridge, started here on a fake engine: each reaches its
// own bridge function, with the values the forwarder supplies, and hands back the decoded reply.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge_client/api_call_case.h"
#include "bridge_client/engine_face_cluster_api.h"
#include "bridge_client/engine_group_photo_import_api.h"
#include "bridge_client/engine_image_tools_api.h"
#include "bridge_client/engine_retouch_api.h"
#include "bridge_client/engine_single_model_api.h"
#include "bridge_client/engine_system_api.h"
#include "bridge_client/wire_bytes.h"

namespace test_support {
namespace {

using bridge::FunctionId;

// These bytes serve as the payload of image replies and are compared one by one; no test here
// decodes them as an image.
const Bytes kJpeg{0xFF, 0xD8, 0x07, 0xFF, 0xD9};

// The counterpart of jpegReply(): that one puts kJpeg into the reply, and this one expects the
// forwarder to return the same bytes as a QByteArray, without the leading kind byte and the count.
QCoro::Task<> expectJpeg(QCoro::Task<QByteArray> reply) { return expectResult(std::move(reply), asQByteArray(kJpeg)); }

Bytes jpegReply() { return WireBytes().success().bytes(kJpeg); }

// The process-wide bridge can be started once per process, so this program starts it on one fake engine
// that lives as long as the process.
class EngineApiForwarders : public testing::Test {
 protected:
  static FakeEngine& processFake() {
    // A function-local static is built on first use and destroyed at process exit, so it outlives
    // each fixture object. The engine library keeps the wire it was started with, so a fake owned
    // by one test would be gone for the next.
    static FakeEngine fake;
    return fake;
  }

  static void SetUpTestSuite() {
    FakeEngine& engine = processFake();
    // The suite can be set up more than once in a process, for example when the tests are
    // repeated, and the check keeps init from running a second time.
    if (!EngineLib::instance().isInitialised()) EngineLib::instance().init(engine.wire());
  }

  void TearDown() override {
    // Messages still queued are released by this call, so it must come before the counters are
    // compared.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(fake.liveBuffers, 0);
    // The fake is shared by all tests of this suite, so both counters keep growing from test to
    // test. Only their equality means something, not their values, and a message lost in one test
    // also fails the tests after it.
    EXPECT_EQ(fake.messagesReleased.load(), fake.messagesPosted.load());
  }

  // Calls of earlier tests may still be recorded in the shared fake. The tests below therefore
  // look at the newest entries of dispatched, counted from its end, and never at a fixed index.
  FakeEngine& fake = processFake();
};

TEST_F(EngineApiForwarders, SystemForwardersReachTheirFunctions) {
  // Five different paths, so that two swapped fields change the argument bytes. The loadOcr row
  // expects these five strings first and then five model names that the caller does not pass: the
  // forwarder adds them, in the fixed order written in the row.
  const OcrModelFiles ocr{"/m/1", "/m/2", "/m/3", "/m/4", "/m/5"};
  // A row names the function, the exact argument bytes, the reply to post and the forwarder call
  // that has to produce and consume them. Empty braces in the third place mean that the call sends
  // no argument bytes. A new forwarder needs a row here, with bytes written out by hand and not
  // taken from the forwarder.
  const ApiCallCase cases[] = {
      {"clearBasicModels", FunctionId::clear_basic_models, {}, successMessage(), true,
       [] { return EngineApi::clearBasicModels(); }},
      {"configureOnnxAcceleration", FunctionId::configure_onnx_acceleration, WireBytes().boolean(false),
       successMessage(), false, [] { return EngineApi::configureOnnxAcceleration(false); }},
      {"drainOnnxGpuInferFailReports", FunctionId::drain_onnx_gpu_infer_fail_reports, {},
       WireBytes().success().count(1).str("saliency").str("CoreML").str("fail").str("d"), false,
       [] {
         // The reply holds a list with a count of 1, followed by the four strings of its single
         // report. They have no separators, so they fill the fields purely by order, and four
         // different texts make a swapped pair visible.
         return expectResult(EngineApi::drainOnnxGpuInferFailReports(),
                             std::vector<bridge::OnnxGpuInferFailReport>{{"saliency", "CoreML", "fail", "d"}});
       }},
      {"embeddedModelExists", FunctionId::embedded_model_exists, WireBytes().str("u2net/x.onnx"),
       WireBytes().success().boolean(true), false,
       [] { return expectResult(EngineApi::embeddedModelExists("u2net/x.onnx"), true); }},
      {"getBasicModelIds", FunctionId::get_basic_model_ids, {}, WireBytes().success().count(1).str("saliency"), false,
       [] { return expectResult(EngineApi::getBasicModelIds(), QStringList{"saliency"}); }},
      {"getDeferredModelIds", FunctionId::get_deferred_model_ids, {}, WireBytes().success().count(1).str("ocr"), false,
       [] { return expectResult(EngineApi::getDeferredModelIds(), QStringList{"ocr"}); }},
      {"initEmbeddedBundle", FunctionId::init_embedded_bundle, WireBytes().str("/b.bin"), successMessage(), true,
       [] { return EngineApi::initEmbeddedBundle("/b.bin"); }},
      {"initSystem", FunctionId::init_system, {}, WireBytes().success().str("System already initialized"), true,
       [] { return expectResult(EngineApi::initSystem(), QStringLiteral("System already initialized")); }},
      {"isGpuComputeAvailable", FunctionId::is_gpu_compute_available, {}, WireBytes().success().boolean(false), false,
       [] { return expectResult(EngineApi::isGpuComputeAvailable(), false); }},
      {"loadModel", FunctionId::load_model, WireBytes().str("saliency").str("/m/u.onnx").str("u2net/u.onnx"),
       successMessage(), true, [] { return EngineApi::loadModel("saliency", "/m/u.onnx", "u2net/u.onnx"); }},
      {"loadOcr", FunctionId::load_ocr,
       WireBytes()
           .str("/m/1").str("/m/2").str("/m/3").str("/m/4").str("/m/5")
           .str("paddle_ocr/ch_PP-OCRv5_det_server_infer.onnx")
           .str("paddle_ocr/ch_PP-OCRv5_det_mobile_infer.onnx")
           .str("paddle_ocr/ch_ppocr_mobile_v2.0_cls_infer.onnx")
           .str("paddle_ocr/ch_PP-OCRv5_rec_server_infer.onnx")
           .str("paddle_ocr/ch_PP-OCRv5_rec_mobile_infer.onnx"),
       successMessage(), true, [ocr] { return EngineApi::loadOcr(ocr); }},
      {"onnxGpuAccelerationActive", FunctionId::onnx_gpu_acceleration_active, {},
       WireBytes().success().boolean(false), false,
       [] { return expectResult(EngineApi::onnxGpuAccelerationActive(), false); }},
      {"trimMemory", FunctionId::trim_memory, {}, successMessage(), false, [] { return EngineApi::trimMemory(); }},
  };
  for (const auto& c : cases) expectRoundTrip(fake, c);
}

TEST_F(EngineApiForwarders, ImageToolForwardersSupplyTheToolsFixedValues) {
  // Where a forwarder takes its parameters in another order than the wire, the row shows both. In
  // the first row the caller names /target.jpg and then /src.CR2, while the bytes carry /src.CR2
  // first; swapping them would make the engine read from the target. Values in the bytes that are
  // missing from the call, such as the 95 of the crop row or the 16, 9, 400 and 85 of the
  // thumbnail row, are supplied by the forwarder.
  const ApiCallCase cases[] = {
      {"copyExifToJpegFromSource takes the target first and sends no size",
       FunctionId::copy_exif_to_jpeg_from_source, WireBytes().str("/src.CR2").str("/target.jpg").absent().absent(),
       successMessage(), true, [] { return EngineImageTools::copyExifToJpegFromSource("/target.jpg", "/src.CR2"); }},
      {"cropImageRegionToJpeg at quality 95", FunctionId::crop_image_region_to_jpeg,
       WireBytes().str("/s.jpg").f32(5).f32(6).f32(48).f32(64.5f).str("/o.jpg").u8(95),
       WireBytes().success().f64(0).f64(0).f64(64).f64(72).u32(64).u32(72), true,
       [] {
         // The height 64.5 has a fraction, so a forwarder that rounded the region to whole pixels
         // would fail. The reply mixes widths, four f64 values and then two u32 values, and 64 and
         // 72 occur in both groups: reading one of them at the wrong width shifts everything
         // behind it.
         return expectResult(EngineImageTools::cropImageRegionToJpeg("/s.jpg", 5, 6, 48, 64.5f, "/o.jpg"),
                             bridge::GprCropRegionJpegResult{0, 0, 64, 72, 64, 72});
       }},
      {"decodeCameraRawPreviewJpeg in colour space 0", FunctionId::decode_camera_raw_preview_jpeg,
       WireBytes().str("/s.dng").u32(1024).u8(90).u32(0), jpegReply(), true,
       [] { return expectJpeg(EngineImageTools::decodeCameraRawPreviewJpeg("/s.dng", 1024, 90)); }},
      {"extractCameraRawEmbeddedJpeg", FunctionId::extract_camera_raw_embedded_jpeg, WireBytes().str("/s.dng"),
       jpegReply(), true, [] { return expectJpeg(EngineImageTools::extractCameraRawEmbeddedJpeg("/s.dng")); }},
      {"generateCenterCropThumbnail as a 16:9 cover of 400 at quality 85", FunctionId::generate_center_crop_thumbnail,
       WireBytes().str("/s.jpg").u32(16).u32(9).u32(400).u8(85), jpegReply(), true,
       [] { return expectJpeg(EngineImageTools::generateCenterCropThumbnail("/s.jpg")); }},
      {"getImageDimensions", FunctionId::get_image_dimensions, WireBytes().str("/s.jpg"),
       WireBytes().success().u32(640).u32(480), true,
       [] { return expectResult(EngineImageTools::getImageDimensions("/s.jpg"), bridge::ImageDimensions{640, 480}); }},
      {"resizeImage", FunctionId::resize_image, WireBytes().str("/s.jpg").u32(512).u8(82), jpegReply(), true,
       [] { return expectJpeg(EngineImageTools::resizeImage("/s.jpg", 512, 82)); }},
      {"exportPsdJigsawPng", FunctionId::export_psd_jigsaw_png,
       WireBytes().str("/t.psd").count(1).str("/a.jpg").boolean(false).boolean(true).f32(1).f32(2).u32(1200).u32(900),
       jpegReply(), true,
       [] {
         // The two flags differ and so do the two offsets, so exchanging either pair changes the
         // bytes. The item list starts with its count of 1, and the sizes 1200 and 900 follow
         // after the last item.
         return expectJpeg(EngineImageTools::exportPsdJigsawPng("/t.psd", {{"/a.jpg", false, true, 1, 2}}, 1200, 900));
       }},
      {"listSystemFontFamilies", FunctionId::list_system_font_families, {},
       WireBytes().success().count(1).str("Noto Sans"), false,
       [] { return expectResult(EngineImageTools::listSystemFontFamilies(), QStringList{"Noto Sans"}); }},
      {"loadSystemFontBytes", FunctionId::load_system_font_bytes, WireBytes().str("Noto Sans").u32(700),
       WireBytes().success().u8(1).bytes(kJpeg), false,
       [] {
         // The result is optional: the u8(1) in the reply says that a value is present, and only
         // then come the count and the bytes. The expected value is therefore wrapped in
         // std::optional.
         return expectResult(EngineImageTools::loadSystemFontBytes("Noto Sans", 700),
                             std::optional(asQByteArray(kJpeg)));
       }},
      {"parsePsdTemplate", FunctionId::parse_psd_template, WireBytes().str("/t.psd"),
       WireBytes().success().u32(1200).u32(1200).count(0).bytes({}), true,
       [] {
         // Empty containers still take room on the wire: the list and the byte block are each sent
         // as a zero count, which the decoder must consume and turn into empty members.
         return expectResult(EngineImageTools::parsePsdTemplate("/t.psd"),
                             bridge::PsdTemplateParseResult{1200, 1200, {}, {}});
       }},
      {"resizePickThumbWithWatermarkJson at quality 82", FunctionId::resize_pick_thumb_with_watermark_json,
       WireBytes().str("/s.jpg").u32(1600).u8(82).u8(1).str("{}"), jpegReply(), true,
       [] {
         // The JSON text travels as a present optional string, so a presence byte of 1 stands
         // before its length. The caller gives 1600 and the text; the 82 between them comes from
         // the forwarder.
         return expectJpeg(EngineImageTools::resizePickThumbWithWatermarkJson("/s.jpg", 1600, QStringLiteral("{}")));
       }},
      {"takeLongJigsawExportResult", FunctionId::take_long_jigsaw_export_result, {}, jpegReply(), true,
       [] { return expectJpeg(EngineImageTools::takeLongJigsawExportResult()); }},
  };
  for (const auto& c : cases) expectRoundTrip(fake, c);
}

TEST_F(EngineApiForwarders, ExportStreamForwardersSendTheToolsEncoderSettings) {
  // The forwarder sends its call at once, before anything is read from the stream, so the
  // arguments can be checked right away. The stream must be kept in a variable: its port number is
  // part of the expected bytes, and it has to live until the replies are delivered.
  auto jigsaw = EngineImageTools::exportLongJigsawJpegWithProgress({{"/a.jpg", false, false, std::nullopt, 600}}, 1, 15,
                                                                   15, 15, 0xFFFFFFFFu, std::nullopt);
  EXPECT_EQ(fake.dispatched.back().functionId, bridge::to_int(FunctionId::export_long_jigsaw_jpeg_with_progress));
  // An item with one missing and one given size is sent as an absent byte and then a present 600.
  // After the caller's last value, the absent optional, the forwarder adds 95 and true. The stream
  // itself is sent as text, its port number in decimal digits.
  EXPECT_EQ(fake.dispatched.back().arguments,
            Bytes(WireBytes().count(1).str("/a.jpg").boolean(false).boolean(false).absent().optU32(600)
                      .u32(1).f32(15).f32(15).f32(15).u32(0xFFFFFFFFu).absent().u8(95).boolean(true)
                      .str(std::to_string(jigsaw.port()))));
  auto pdf = EngineImageTools::exportImagesToPdfWithProgress({"/a.jpg"}, "/out", {0, 0, 0, 1});
  EXPECT_EQ(fake.dispatched.back().functionId, bridge::to_int(FunctionId::export_images_to_pdf_with_progress));
  // The four settings are sent as four u32 values in the order given; since only the last is not
  // 0, moving it would show.
  EXPECT_EQ(fake.dispatched.back().arguments, Bytes(WireBytes().count(1).str("/a.jpg").str("/out").u32(0).u32(0).u32(0)
                                                        .u32(1).str(std::to_string(pdf.port()))));
  // Besides its stream port, a streaming call has a reply port of its own, and both calls are
  // answered there. The two entries are copied into the list, the jigsaw call being the last but
  // one and the PDF call the last, so nothing else may be dispatched between the calls and this
  // loop.
  for (const auto& call : {fake.dispatched[fake.dispatched.size() - 2], fake.dispatched.back()}) {
    ASSERT_TRUE(fake.post(call.replyPort, successMessage()));
  }
  // Delivers both replies while the two streams are still in scope.
  QCoreApplication::sendPostedEvents();
}

TEST_F(EngineApiForwarders, FaceAvatarForwardersReachTheirFunctions) {
  // Four different numbers, so that a box written in another field order gives other bytes. In the
  // avatar row, the present leftEyeX follows as a 1 and the value 9, each landmark value left
  // unset as a single absent byte, and at the end a present 256 that the forwarder adds.
  const bridge::FaceBox box{1, 2, 3, 4};
  const ApiCallCase cases[] = {
      {"extractFaceAvatar", FunctionId::extract_face_avatar,
       WireBytes()
           .str("/s.jpg").f32(1).f32(2).f32(3).f32(4)
           .u8(1).f32(9).absent().absent().absent().absent().absent().absent().absent().absent().absent()
           .optU32(256),
       jpegReply(), true,
       [box] { return expectJpeg(EngineApi::extractFaceAvatar("/s.jpg", box, {.leftEyeX = 9.0f})); }},
      {"getLastFaceAvatarBatchResult", FunctionId::get_last_face_avatar_batch_result, {},
       WireBytes().success().count(1).bytes(kJpeg), true,
       [] { return expectResult(EngineApi::getLastFaceAvatarBatchResult(), QList<QByteArray>{asQByteArray(kJpeg)}); }},
  };
  for (const auto& c : cases) expectRoundTrip(fake, c);

  // The caller passes an empty list and one flag, while the wire carries two flags before the
  // stream's port number; the other false is the forwarder's own.
  auto stream = EngineApi::extractFaceAvatarsBatch({}, false);
  // A copy, so that the reply port is still at hand at the end of the test, whatever happens to
  // the recorded list.
  const DispatchedCall call = fake.dispatched.back();
  EXPECT_EQ(call.functionId, bridge::to_int(FunctionId::extract_face_avatars_batch));
  const Bytes expected = WireBytes().count(0).boolean(false).boolean(false).str(std::to_string(stream.port()));
  EXPECT_EQ(call.arguments, expected);
  // Two ports are in play: the close message goes to the stream's port and ends the iteration, so
  // next() gives nullopt, while the call's own reply goes to call.replyPort further down.
  ASSERT_TRUE(fake.post(stream.port(), closeMessage()));
  EXPECT_EQ(runUntilDone(stream.next()), std::nullopt);
  ASSERT_TRUE(fake.post(call.replyPort, successMessage()));
}

TEST_F(EngineApiForwarders, GroupPhotoImportForwardersSupplyThreshold09AndSinglePrecisionQuality) {
  // Only the path is set. The remaining members travel as two zero counts and six absent bytes,
  // which is the shortest form such a result can take.
  bridge::ImageFaceResult withoutFaces;
  withoutFaces.image_path = "/s.jpg";
  const ApiCallCase cases[] = {
      {"cancelOgpImportTasks", FunctionId::cancel_ogp_import_tasks, {}, WireBytes().success().u64(0), true,
       [] { return expectResult(EngineApi::cancelOgpImportTasks(), uint64_t{0}); }},
      {"ogpEnrichImageFaceResultWithLandmarks106", FunctionId::ogp_enrich_image_face_result_with_landmarks106,
       WireBytes().str("/s.jpg").count(0).count(0).absent().absent().absent().absent().absent().absent(),
       WireBytes().success().str("/s.jpg").count(0).count(0).absent().absent().absent().absent().absent().absent(),
       true,
       [withoutFaces] {
         // The same value goes out as the argument and is expected back as the result, and both
         // byte strings have the same body after the reply's success byte. Writing and reading the
         // struct must therefore agree on each field.
         return expectResult(EngineApi::ogpEnrichImageFaceResultWithLandmarks106(withoutFaces), withoutFaces);
       }},
      {"ogpTakeImportPipelineBatchResult", FunctionId::ogp_take_import_pipeline_batch_result, {},
       WireBytes().success().count(0).count(0), true,
       [] { return expectResult(EngineApi::ogpTakeImportPipelineBatchResult(), bridge::OgpImportPipelineBatchOutput{}); }},
      {"ogpWarmupImportModels", FunctionId::ogp_warmup_import_models, {}, successMessage(), false,
       [] { return EngineApi::ogpWarmupImportModels(); }},
      {"takeOgpEyeStateBatchResult", FunctionId::take_ogp_eye_state_batch_result, {}, WireBytes().success().count(0),
       true, [] { return expectResult(EngineApi::takeOgpEyeStateBatchResult(), std::vector<bridge::OgpEyeBatchOutput>{}); }},
  };
  for (const auto& c : cases) expectRoundTrip(fake, c);

  // In this function the stream's port number does not come last: the threshold 0.9 follows it.
  // The forwarder supplies that threshold, and the caller passes only the images with their boxes.
  auto eyes = EngineApi::detectOgpEyeStateBatchWithProgress({{"/a.jpg", {{1, 2, 3, 4}}}});
  EXPECT_EQ(fake.dispatched.back().functionId, bridge::to_int(FunctionId::detect_ogp_eye_state_batch_with_progress));
  EXPECT_EQ(fake.dispatched.back().arguments,
            Bytes(WireBytes().count(1).str("/a.jpg").count(1).f32(1).f32(2).f32(3).f32(4)
                      .str(std::to_string(eyes.port())).f32(0.9f)));
  // The quality is a double in the call but four bytes on the wire. Narrowing 0.4 gives the same
  // bits as the literal 0.4f, so the byte comparison holds; sending the double unchanged would add
  // four bytes. Here the threshold comes before the flag, and the port number is last.
  auto project = EngineApi::ogpRunImportPipelineBatchWithProgress({{"/a.jpg", {}, {}, {}}}, true, 0.4);
  EXPECT_EQ(fake.dispatched.back().functionId, bridge::to_int(FunctionId::ogp_run_import_pipeline_batch_with_progress));
  EXPECT_EQ(fake.dispatched.back().arguments,
            Bytes(WireBytes().count(1).str("/a.jpg").absent().absent().absent().f32(0.9f).boolean(true).f32(0.4f)
                      .str(std::to_string(project.port()))));
  // The second call fills in the two sizes and turns the flag off, so that the present form of the
  // optionals and the other flag value are covered too.
  auto region = EngineApi::ogpRunImportPipelineBatchWithProgress({{"/a.jpg", 48u, 64u, {}}}, false, 0.28);
  EXPECT_EQ(fake.dispatched.back().arguments,
            Bytes(WireBytes().count(1).str("/a.jpg").optU32(48).optU32(64).absent().f32(0.9f).boolean(false)
                      .f32(0.28f).str(std::to_string(region.port()))));
  // Answers the three calls oldest first: back runs 3, 2, 1 and picks the eye call, then the
  // project call, then the region call. The index is unsigned, so the loop has to stop before 0.
  for (size_t back = 3; back > 0; --back) {
    ASSERT_TRUE(fake.post(fake.dispatched[fake.dispatched.size() - back].replyPort, successMessage()));
  }
  QCoreApplication::sendPostedEvents();
}

// The session opens at the preview size as a full session; thumbnails are 300 pixels, tagged "full".
TEST_F(EngineApiForwarders, RetouchForwardersSupplyThePagesFixedValues) {
  // Both the session row and the update row return these bytes. The forwarders are expected to
  // hand them on unchanged, whatever they contain, and not to take them apart.
  const Bytes preview{1, 0, 0, 0, 1, 0, 0, 0, 9, 8, 7, 255};
  WireBytes updateArguments;
  updateArguments.u64(9);
  // Builds what default parameters look like on the wire: 166 values in a fixed order after the
  // session number. Adding, removing or moving a parameter means adjusting the positions here as
  // well.
  for (int position = 1; position <= 166; ++position) {
    if (position >= 95 && position <= 99) {
      // An empty list is nothing but its zero count, four bytes long.
      updateArguments.count(0);
    } else if (position == 155) {
      // A flag takes one byte where a number takes four. With it the whole argument is 8 + 160 * 4
      // + 5 * 4 + 1 + 1 = 670 bytes long, the last 1 being the flag after the loop.
      updateArguments.boolean(false);
    } else {
      updateArguments.u32(0);  // 0 as f32 and as i32 alike
    }
  }
  // This flag comes after the parameters and matches the false that the updatePreview call passes
  // as its last argument.
  updateArguments.boolean(false);
  // The cleanup row spells out the limit as a number, 500 * 1024 * 1024 = 524'288'000, while the
  // call uses the constant, so changing the constant makes this row fail.
  const ApiCallCase cases[] = {
      {"initPreviewSession", FunctionId::init_preview_session,
       WireBytes().str("/p/a.jpg").u64(9).u32(2000).boolean(false), WireBytes().success().bytes(preview), true,
       [preview] { return expectResult(EngineRetouch::initPreviewSession("/p/a.jpg", 9), asQByteArray(preview)); }},
      {"savePreviewThumbnail", FunctionId::save_preview_thumbnail,
       WireBytes().u64(9).str("/proj/cache").u32(300).str("full"), WireBytes().success().str("/proj/cache/9_thumb_full.jpg"),
       true,
       [] {
         // The caller names the folder first and the session second, but the wire has them the
         // other way round. The returned path is the text of the reply; the forwarder is not
         // expected to build it.
         return expectResult(EngineRetouch::savePreviewThumbnail("/proj/cache", 9),
                             QStringLiteral("/proj/cache/9_thumb_full.jpg"));
       }},
      {"cleanupDiskCache", FunctionId::cleanup_disk_cache, WireBytes().str("/proj/cache").u64(524'288'000),
       successMessage(), true,
       [] { return EngineRetouch::cleanupDiskCache("/proj/cache", EngineRetouch::kDiskCacheLimitBytes); }},
      {"releasePreviewSession", FunctionId::release_preview_session, WireBytes().u64(9), successMessage(), true,
       [] { return EngineRetouch::releasePreviewSession(9); }},
      {"releaseAllPreviewSessions", FunctionId::release_all_preview_sessions, {}, successMessage(), true,
       [] { return EngineRetouch::releaseAllPreviewSessions(); }},
      {"updatePreview", FunctionId::update_preview, updateArguments, WireBytes().success().bytes(preview), true,
       [preview] { return expectResult(EngineRetouch::updatePreview(9, {}, false), asQByteArray(preview)); }},
  };
  for (const auto& c : cases) expectRoundTrip(fake, c);
}

}  // namespace
}  // namespace test_support

namespace test_support {
namespace {

TEST_F(EngineApiForwarders, MattingForwardersSupplyQuality98ThePreviewSideAndThePrintDensity) {
  // Only the three colour parts are set. Each is sent as a presence byte of 1 and the value 255,
  // and each part left unset as one absent byte, so a colour alone is told apart from no
  // background at all.
  bridge::MattingBackground white;
  white.r = 255, white.g = 255, white.b = 255;
  // The two position lists hold one entry each and are sent as a count of 1 followed by an i32, 55
  // in the first and 23 in the second. The sheet has no density field: the 300 at the end of the
  // expected bytes comes from the forwarder.
  const MattingSheetLayout sheet{1795, 1205, 413, 579, false, {55}, {23}, false};
  const Bytes preview{0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<ApiCallCase> cases = {
      // Path, 98, a present 2000, ten zero bytes for the absent background, a present edge.
      {"portraitMattingPreview", FunctionId::portrait_matting_preview,
       WireBytes().str("/p/a.jpg").u32(98).optU32(2000).absent().absent().absent().absent().absent().absent()
           .absent().absent().absent().absent().optF32(0.25f),
       WireBytes().success().bytes(preview), true,
       [preview] { return expectResult(EngineSingleModel::portraitMattingPreview("/p/a.jpg", 0.25f), asQByteArray(preview)); }},
      // A plain colour: three present parts and three zero bytes; no print resolution.
      {"portraitMattingImage", FunctionId::portrait_matting_image,
       WireBytes().str("/p/a.jpg").str("/o/a.jpg").u32(98).u8(1).u8(255).u8(1).u8(255).u8(1).u8(255).absent()
           .absent().absent().absent().absent().absent().absent().absent().absent().absent().absent().absent()
           .absent().absent().absent().absent(),
       WireBytes().success().str("Portrait matting completed"), true,
       [white] {
         // The empty braces are option groups left at their defaults. They still have to appear on
         // the wire as absent bytes, because the engine reads the arguments by position.
         return expectResult(EngineSingleModel::portraitMattingImage("/p/a.jpg", "/o/a.jpg", white, {}, {}, {}),
                             QStringLiteral("Portrait matting completed"));
       }},
      {"portraitMattingLayoutExport", FunctionId::portrait_matting_layout_export,
       WireBytes().str("/p/a.jpg").str("/o/a.jpg").u32(98).absent().absent().absent().absent().absent().absent()
           .absent().absent().absent().absent().absent().absent().absent().absent().absent().absent().absent()
           .absent().u32(1795).u32(1205).u32(413).u32(579).boolean(false).count(1).i32(55).count(1).i32(23)
           .boolean(false).u32(300),
       WireBytes().success().str("Id photo layout export completed"), true,
       [sheet] {
         // Uses the same empty groups as the image call, this time without a background as well,
         // so only absent bytes stand between the 98 and the sheet's 1795.
         return expectResult(EngineSingleModel::portraitMattingLayoutExport("/p/a.jpg", "/o/a.jpg", {}, {}, {}, {}, sheet),
                             QStringLiteral("Id photo layout export completed"));
       }},
      {"portraitMattingRenderIdPhotoTileJpegFromRgba", FunctionId::portrait_matting_render_id_photo_tile_jpeg_from_rgba,
       WireBytes().bytes({1, 2, 3, 4}).u32(1).u32(1).u32(98).absent().absent().absent().absent().absent().absent()
           .absent().absent().absent().absent().absent().absent().absent().absent().absent().absent().absent()
           .u32(413).u32(579).u32(300),
       WireBytes().success().bytes(kJpeg), true,
       [] {
         // One pixel of four bytes matches the size 1 by 1 passed with it. Here the pixel bytes
         // take the place of the source path, and their count precedes them.
         return expectJpeg(EngineSingleModel::portraitMattingRenderIdPhotoTileJpegFromRgba(
             asQByteArray({1, 2, 3, 4}), 1, 1, {}, {}, {}, 413, 579));
       }},
      {"warmupPortraitMatting", FunctionId::warmup_portrait_matting, {}, successMessage(), true,
       [] { return EngineSingleModel::warmupPortraitMatting(); }},
  };
  for (const auto& c : cases) expectRoundTrip(fake, c);
}

}  // namespace
}  // namespace test_support

// Image tool calls: wire layout of each, decoding of its reply, error replies, the progress streams of the
// PDF and long jigsaw exports, forwarders before the bridge is started.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridge_client/api_call_case.h"
#include "bridge_client/bridge_client_fixture.h"
#include "bridge_client/engine_exceptions.h"
#include "bridge_client/engine_image_tools_api.h"
#include "bridge_client/stream_items.h"
#include "bridge_client/wire_bytes.h"

namespace test_support {
namespace {

using bridge::ClusterProgress;
using bridge::FunctionId;

// Holds zero bytes at index 4 and 10 and ends in 0xFF 0xD9. Code that treated the data as a C
// string would return 4 bytes instead of 13 and fail the comparison.
const Bytes kJpeg{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0xFF, 0xD9};

// The common reply of the calls that return a JPEG: the success marker followed by one byte list.
Bytes jpegReply() { return WireBytes().success().bytes(kJpeg); }

// Differs from kJpeg in content and length, so a decoder that swaps a cover, a mask or the preview
// is noticed.
const Bytes kPng{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Two slots, the first without a cover, the second with an empty mask, and a preview: every field differs
// from its neighbours.
bridge::PsdTemplateParseResult psdTemplate() {
  // The fractions 10.5, 400.25 and 0.5 are exact in binary, so the decoded floats can be compared
  // for equality. The first slot has a cover and no mask where the second has the reverse.
  return {1200, 1800, {{0, "照片 1", 10.5f, 20, 300, 400.25f, kPng, {}}, {1, "slot-2", 0, 0.5f, 1200, 600, {}, kPng}},
          kJpeg};
}

// Spells out psdTemplate() by hand in wire order: two sizes, the slot count, each slot's fields,
// then the preview after the last slot. A field added to a slot must be added to both, or the
// following reads shift.
Bytes psdTemplateReply() {
  WireBytes wire;
  wire.success().u32(1200).u32(1800).count(2);
  wire.u32(0).str("照片 1").f32(10.5f).f32(20).f32(300).f32(400.25f).bytes(kPng).bytes({});
  wire.u32(1).str("slot-2").f32(0).f32(0.5f).f32(1200).f32(600).bytes({}).bytes(kPng);
  return wire.bytes(kJpeg);
}

// 4,000,000,000 is above the signed 32-bit maximum of 2,147,483,647, so reading the size through
// an int would turn it negative. The output size is one byte over the 1,048,576 asked for in the
// request, which matches the false second flag.
const bridge::BatchCompressResult kCompressed{true, false, "/p/原图.JPEG", "/out/原图_2.jpg", "", 4'000'000'000ull,
                                               1'048'577, 3000, 2000};
// Covers the other branch of compressReply: no output path, a message with non-ASCII text, and
// zeros for the output size and dimensions.
const bridge::BatchCompressResult kNotCompressed{false, false, "/p/a.bmp", std::nullopt, "仅支持 JPG / PNG", 12, 0, 0, 0};

// Writes a result in the order the client must read it. Even a result whose own flag is false
// travels inside a success reply, because the call itself worked.
Bytes compressReply(const bridge::BatchCompressResult& r) {
  WireBytes wire;
  wire.success().boolean(r.success).boolean(r.target_met).str(r.input_path);
  // An optional value is a one-byte flag of 1 followed by the value; a missing one is the flag
  // alone, with no empty string after it.
  if (r.output_path) {
    wire.u8(1).str(*r.output_path);
  } else {
    wire.absent();
  }
  return wire.str(r.message).u64(r.input_bytes).u64(r.output_bytes).u32(r.width).u32(r.height);
}

// One table of calls drives both the round-trip test and the error test, so a new method needs
// only a new entry in cases() to be covered by both.
class EngineImageToolsApiTest : public BridgeClientTest {
 protected:
  // Each entry pairs the expected function id and argument bytes with a canned reply and a lambda
  // that makes the call and, where there is a result, compares it.
  std::vector<ApiCallCase> cases() {
    // The lambdas run after cases() has returned, so they capture this local by value; a reference
    // would dangle. They are `mutable` because the call is made on the captured copy, which would
    // otherwise be const.
    EngineImageToolsApi api(client());
    // These numbers differ from the rectangle in the request, so returning the requested values
    // instead of the decoded reply would fail. The reply carries four doubles and two 32-bit
    // integers, while the request sends 32-bit floats.
    const bridge::GprCropRegionJpegResult crop{10.0, 16.5, 320.25, 240.0, 160, 120};
    return {
        {"copyExifToJpegFromSource with both sizes", FunctionId::copy_exif_to_jpeg_from_source,
         WireBytes().str("/p/原图.CR3").str("/p/out.jpg").optU32(4000).optU32(3000), successMessage(), true,
         [api]() mutable { return api.copyExifToJpegFromSource(QStringLiteral("/p/原图.CR3"), "/p/out.jpg", 4000, 3000); }},
        {"copyExifToJpegFromSource without sizes", FunctionId::copy_exif_to_jpeg_from_source,
         WireBytes().str("/p/a.jpg").str("/p/b.jpg").absent().absent(), successMessage(), true,
         [api]() mutable { return api.copyExifToJpegFromSource("/p/a.jpg", "/p/b.jpg", std::nullopt, std::nullopt); }},
        {"createHardLinkOrCopy", FunctionId::create_hard_link_or_copy, WireBytes().str("/p/a.jpg").str("/out/a.jpg"),
         successMessage(), true, [api]() mutable { return api.createHardLinkOrCopy("/p/a.jpg", "/out/a.jpg"); }},
        {"cropImageRegionToJpeg", FunctionId::crop_image_region_to_jpeg,
         WireBytes().str("/p/a.jpg").f32(12.25f).f32(0.1f).f32(300.0f).f32(200.5f).str("/tmp/crop.jpg").u8(95),
         WireBytes().success().f64(10.0).f64(16.5).f64(320.25).f64(240.0).u32(160).u32(120), true,
         [api, crop]() mutable {
           // 0.1f has no exact binary form, so it has to reach the wire as the very same 32-bit
           // float. The trailing 95 takes one byte, not four.
           return expectResult(api.cropImageRegionToJpeg("/p/a.jpg", 12.25f, 0.1f, 300.0f, 200.5f, "/tmp/crop.jpg", 95),
                               crop);
         }},
        {"decodeCameraRawPreviewJpeg", FunctionId::decode_camera_raw_preview_jpeg,
         WireBytes().str("/p/a.NEF").u32(2048).u8(92).u32(0), jpegReply(), true,
         [api]() mutable {
           // The three numbers have different widths on the wire: 2048 takes four bytes, 92 one
           // byte and the final 0 four again.
           return expectResult(api.decodeCameraRawPreviewJpeg("/p/a.NEF", 2048, 92, 0), asQByteArray(kJpeg));
         }},
        {"extractCameraRawEmbeddedJpeg", FunctionId::extract_camera_raw_embedded_jpeg, WireBytes().str("/p/a.ARW"),
         jpegReply(), true,
         [api]() mutable { return expectResult(api.extractCameraRawEmbeddedJpeg("/p/a.ARW"), asQByteArray(kJpeg)); }},
        {"extractCameraRawEmbeddedJpeg, empty JPEG", FunctionId::extract_camera_raw_embedded_jpeg,
         WireBytes().str("/p/b.ARW"), WireBytes().success().bytes({}), true,
         [api]() mutable { return expectResult(api.extractCameraRawEmbeddedJpeg("/p/b.ARW"), QByteArray()); }},
        {"generateCenterCropThumbnail", FunctionId::generate_center_crop_thumbnail,
         WireBytes().str("/p/a.jpg").u32(4).u32(3).u32(300).u8(80), jpegReply(), true,
         [api]() mutable {
           // 4, 3 and 300 are all 32-bit values and differ from each other, so exchanging any two
           // of them changes the argument bytes.
           return expectResult(api.generateCenterCropThumbnail("/p/a.jpg", 4, 3, 300, 80), asQByteArray(kJpeg));
         }},
        {"checkImageDataComplete", FunctionId::check_image_data_complete, WireBytes().str("/p/残缺.jpg"),
         successMessage(), true, [api]() mutable { return api.checkImageDataComplete(QStringLiteral("/p/残缺.jpg")); }},
        {"getImageDimensions", FunctionId::get_image_dimensions, WireBytes().str("/p/竖图.heic"),
         WireBytes().success().u32(4000).u32(6000), true,
         [api]() mutable {
           // The two sizes differ, so a decoder that exchanged them would report 6000 by 4000 and
           // fail.
           return expectResult(api.getImageDimensions(QStringLiteral("/p/竖图.heic")), bridge::ImageDimensions{4000, 6000});
         }},
        {"resizeImage", FunctionId::resize_image, WireBytes().str("/p/a.png").u32(512).u8(82), jpegReply(), true,
         [api]() mutable { return expectResult(api.resizeImage("/p/a.png", 512, 82), asQByteArray(kJpeg)); }},
        {"inpaintSavePreviewRgba", FunctionId::inpaint_save_preview_rgba,
         WireBytes().bytes({1, 2, 3, 255}).u32(1).u32(1).str("/p/预览.png").u32(95), WireBytes().success().str("Saved"),
         true,
         [api]() mutable {
           // One pixel by one pixel with four channels is 4 bytes, and the explicit length passes
           // them as raw data. The 95 is a 32-bit value here, unlike the one-byte 95 of
           // cropImageRegionToJpeg.
           return expectResult(
               api.inpaintSavePreviewRgba(QByteArray("\x01\x02\x03\xff", 4), 1, 1, QStringLiteral("/p/预览.png"), 95),
               QStringLiteral("Saved"));
         }},
        {"compressToolImage in target-size mode", FunctionId::compress_tool_image,
         WireBytes().str("/p/原图.JPEG").str("/out").u32(0).u32(0).u8(90).u64(1'048'576), compressReply(kCompressed),
         true,
         [api]() mutable {
           // The last argument is 64 bits wide and the 90 before it a single byte, so a wrong
           // width shifts or lengthens the message.
           return expectResult(api.compressToolImage(QStringLiteral("/p/原图.JPEG"), "/out", 0, 0, 90, 1'048'576),
                               kCompressed);
         }},
        {"compressToolImage, a failed result", FunctionId::compress_tool_image,
         WireBytes().str("/p/a.bmp").str("/o").u32(3000).u32(7).u8(1).u64(0), compressReply(kNotCompressed), true,
         [api]() mutable {
           // A result that reports failure is returned to the caller like any other and doesn't
           // throw; only an error reply does that. The caller has to look at the result's own
           // flag.
           return expectResult(api.compressToolImage("/p/a.bmp", "/o", 3000, 7, 1, 0), kNotCompressed);
         }},
        {"exportPsdJigsawPng", FunctionId::export_psd_jigsaw_png,
         WireBytes().str("/t/拼图.psd").count(2)
             .str("/p/1.jpg").boolean(true).boolean(false).f32(-12.5f).f32(3)
             .str("/p/2.jpg").boolean(false).boolean(true).f32(0).f32(0.25f)
             .u32(1200).u32(1800),
         WireBytes().success().bytes(kPng), true,
         [api]() mutable {
           // The second photo has both flags reversed, so swapping the two booleans in the writer
           // is caught. The list is written as a count of 2 and then the items back to back, with
           // no separators.
           const std::vector<bridge::PsdJigsawPhotoItem> photos{{"/p/1.jpg", true, false, -12.5f, 3},
                                                                {"/p/2.jpg", false, true, 0, 0.25f}};
           return expectResult(api.exportPsdJigsawPng(QStringLiteral("/t/拼图.psd"), photos, 1200, 1800),
                               asQByteArray(kPng));
         }},
        {"exportWatermarkToolImage", FunctionId::export_watermark_tool_image,
         WireBytes().str("/p/a.jpg").str("/out/a.jpg").str(R"({"type":"text","text":"©"})"), successMessage(), true,
         [api]() mutable {
           // The JSON crosses as one opaque string, and the non-ASCII sign in it checks that its
           // text encoding survives.
           return api.exportWatermarkToolImage("/p/a.jpg", "/out/a.jpg",
                                               QStringLiteral(R"({"type":"text","text":"©"})"));
         }},
        {"listSystemFontFamilies", FunctionId::list_system_font_families, {},
         WireBytes().success().count(3).str("Noto Sans CJK SC").str("noto").str("宋体"), false,
         [api]() mutable {
           // The names come back in the reply's order with their case untouched: "noto" stays a
           // separate entry after "Noto Sans CJK SC" and is neither merged nor sorted.
           return expectResult(api.listSystemFontFamilies(),
                               QStringList{"Noto Sans CJK SC", "noto", QStringLiteral("宋体")});
         }},
        {"loadSystemFontBytes, found", FunctionId::load_system_font_bytes, WireBytes().str(" Noto Serif ").u32(450),
         WireBytes().success().u8(1).bytes(kPng), false,
         [api]() mutable {
           // The spaces around the family name must arrive unchanged, so the client does no
           // trimming of its own.
           return expectResult(api.loadSystemFontBytes(" Noto Serif ", 450), std::optional(asQByteArray(kPng)));
         }},
        {"loadSystemFontBytes, none", FunctionId::load_system_font_bytes, WireBytes().str("Missing").u32(0),
         WireBytes().success().absent(), false,
         [api]() mutable {
           // A flag of zero length data would be a different answer: here the flag alone gives an
           // empty optional, meaning no font was returned.
           return expectResult(api.loadSystemFontBytes("Missing", 0), std::optional<QByteArray>());
         }},
        {"loadSystemFontBytes, an empty file", FunctionId::load_system_font_bytes, WireBytes().str("Empty").u32(900),
         WireBytes().success().u8(1).bytes({}), false,
         [api]() mutable {
           // A present but empty byte list must stay an optional that holds an empty array.
           // Folding it into nullopt would make it look the same as the "none" case above.
           return expectResult(api.loadSystemFontBytes("Empty", 900), std::optional(QByteArray()));
         }},
        {"parsePsdTemplate", FunctionId::parse_psd_template, WireBytes().str("/t/a.psd"), psdTemplateReply(), true,
         [api]() mutable { return expectResult(api.parsePsdTemplate("/t/a.psd"), psdTemplate()); }},
        {"resizePickThumbWithWatermarkJson with a watermark", FunctionId::resize_pick_thumb_with_watermark_json,
         WireBytes().str("/p/a.jpg").u32(1600).u8(82).u8(1).str(R"({"opacity":0.5})"), jpegReply(), true,
         [api]() mutable {
           // The watermark text is written after a flag byte of 1, following the one-byte 82.
           return expectResult(api.resizePickThumbWithWatermarkJson("/p/a.jpg", 1600, 82,
                                                                    QStringLiteral(R"({"opacity":0.5})")),
                               asQByteArray(kJpeg));
         }},
        {"resizePickThumbWithWatermarkJson without a watermark sends the flag alone",
         FunctionId::resize_pick_thumb_with_watermark_json, WireBytes().str("/p/a.jpg").u32(800).u8(75).absent(),
         jpegReply(), true,
         [api]() mutable {
           // nullopt must end the message at the flag. Writing an empty string too would add bytes
           // the expected layout doesn't have.
           return expectResult(api.resizePickThumbWithWatermarkJson("/p/a.jpg", 800, 75, std::nullopt),
                               asQByteArray(kJpeg));
         }},
        {"takeLongJigsawExportResult", FunctionId::take_long_jigsaw_export_result, {}, jpegReply(), true,
         [api]() mutable { return expectResult(api.takeLongJigsawExportResult(), asQByteArray(kJpeg)); }},
        {"takeLongJigsawExportResult, empty", FunctionId::take_long_jigsaw_export_result, {},
         WireBytes().success().bytes({}), true,
         [api]() mutable { return expectResult(api.takeLongJigsawExportResult(), QByteArray()); }},
    };
  }
};

// Compares the whole argument list, not single fields, so an extra or missing trailing value also
// fails.
TEST_F(EngineImageToolsApiTest, EachMethodSendsItsWireLayoutAndDecodesItsReply) {
  for (const auto& c : cases()) expectRoundTrip(fake, c);
}

// Runs the same calls but answers with an error, so the canned success replies in the table play
// no part in what the caller gets.
TEST_F(EngineImageToolsApiTest, ErrorRepliesCarryTheEngineText) {
  for (const auto& c : cases()) expectErrorReply(fake, c);
}

// The stream's port goes last in the arguments; its items arrive in order until the engine closes it.
void expectProgressStream(FakeEngine& fake, EngineStream<ClusterProgress> stream, const DispatchedCall& call,
                          const std::string& stage) {
  // Such a call has two ports, one for its own reply and one for the items. If they were the same,
  // the job's reply would be mixed up with its progress.
  EXPECT_NE(call.replyPort, stream.port());
  // The two items differ in their counters, fraction and text, so a lost, repeated or reordered
  // item breaks the final comparison.
  const std::vector<ClusterProgress> sent{{stage, 1, 2, 0.5, "1/2"}, {stage, 2, 2, 1.0, "2/2"}};
  // All messages are posted before anyone reads, so the stream has to keep the items until
  // readToEnd asks for them.
  for (const auto& item : sent) ASSERT_TRUE(fake.post(stream.port(), successMessage(item)));
  // The close message ends the items but doesn't tell whether the job succeeded; that comes with
  // the reply on the other port.
  ASSERT_TRUE(fake.post(stream.port(), closeMessage()));
  ASSERT_TRUE(fake.post(call.replyPort, successMessage()));  // the job's own reply, which ends the stream
  // Returns normally only if the stream both closed and got a successful reply. The close message
  // itself must not appear as an item.
  EXPECT_EQ(runUntilDone(readToEnd(stream)), sent);
}

TEST_F(EngineImageToolsApiTest, PdfExportSendsPathsOutputAndPageSettingsThenStreamsProgress) {
  EngineImageToolsApi api(client());
  auto stream = api.exportImagesToPdfWithProgress({"/p/1.jpg", QStringLiteral("/p/二.png")}, "/out/图片合集.pdf",
                                                  bridge::ImageToPdfParams{1, 1, 2, 0});
  const DispatchedCall call = lastCall();
  EXPECT_EQ(call.functionId, bridge::to_int(FunctionId::export_images_to_pdf_with_progress));
  // The client picks the port, so the expected bytes can only be built once the stream exists. The
  // port is written as decimal text, not as a number.
  EXPECT_EQ(call.arguments, Bytes(WireBytes()
                                      .count(2).str("/p/1.jpg").str("/p/二.png")
                                      .str("/out/图片合集.pdf")
                                      .u32(1).u32(1).u32(2).u32(0)
                                      .str(std::to_string(stream.port()))));
  expectProgressStream(fake, stream, call, "image_to_pdf");
}

TEST_F(EngineImageToolsApiTest, LongJigsawSendsItemsLayoutAndEncoderSettingsThenStreamsProgress) {
  EngineImageToolsApi api(client());
  // The first item has both sizes and the second neither, so both forms of the optional fields
  // occur within one list. The absent ones take only a flag each, which makes the items different
  // in length.
  const std::vector<bridge::LongJigsawExportItem> items{{"/p/1.jpg", true, false, 4000, 3000},
                                                        {"/p/2.jpg", false, true, std::nullopt, std::nullopt}};
  // 2 goes out as an integer, while 15, 7.5 and 0 go out as floats even where whole numbers are
  // passed. The colour has its top bit set, so it must stay unsigned all the way.
  auto stream = api.exportLongJigsawJpegWithProgress(items, 2, 15, 7.5f, 0, 0xFF112233u, 2400, 88, false);
  const DispatchedCall call = lastCall();
  EXPECT_EQ(call.functionId, bridge::to_int(FunctionId::export_long_jigsaw_jpeg_with_progress));
  EXPECT_EQ(call.arguments, Bytes(WireBytes()
                                      .count(2)
                                      .str("/p/1.jpg").boolean(true).boolean(false).optU32(4000).optU32(3000)
                                      .str("/p/2.jpg").boolean(false).boolean(true).absent().absent()
                                      .u32(2).f32(15).f32(7.5f).f32(0).u32(0xFF112233u).optU32(2400).u8(88)
                                      .boolean(false)
                                      .str(std::to_string(stream.port()))));
  expectProgressStream(fake, stream, call, "jigsaw_export");
}

// The job fails after its stream has delivered an item and closed, so the error can only come from
// the call's reply, and the reader must not end before seeing it.
TEST_F(EngineImageToolsApiTest, AFailedExportThrowsTheEnginesTextFromItsStreamsEnd) {
  struct Case {
    const char* name;
    std::function<EngineStream<ClusterProgress>(EngineImageToolsApi&)> start;
  };
  const Case cases[] = {
      {"images to PDF",
       [](EngineImageToolsApi& api) { return api.exportImagesToPdfWithProgress({"/p/1.jpg"}, "/out/a.pdf", {}); }},
      {"long jigsaw",
       [](EngineImageToolsApi& api) {
         // The outer braces make the list and the inner ones its single item.
         return api.exportLongJigsawJpegWithProgress({{"/p/1.jpg", false, false, std::nullopt, std::nullopt}}, 1, 15,
                                                     15, 15, 0xFFFFFFFFu, std::nullopt, 95, true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineImageToolsApi api(client());
    auto stream = c.start(api);
    // Taken right after the start, because the reply port of this call is needed below to deliver
    // the error.
    const DispatchedCall call = lastCall();
    ASSERT_TRUE(fake.post(stream.port(), successMessage(ClusterProgress{"export", 1, 1, 1.0, "1/1"})));
    ASSERT_TRUE(fake.post(stream.port(), closeMessage()));
    // Posted after the close message on purpose of order: the stream has already closed when the
    // failure arrives, and reading it to the end must still throw.
    ASSERT_TRUE(fake.post(call.replyPort, errorMessage("无法写入输出文件")));
    try {
      (void)runUntilDone(readToEnd(stream));
      // Reached only if the stream ended quietly, in which case a caller would take a failed
      // export for a finished one.
      ADD_FAILURE() << "a failed export ended like a finished one";
    } catch (const EngineCallException& e) {
      // The engine's text must reach the caller unchanged, including its non-ASCII characters;
      // checking the type alone wouldn't show that.
      EXPECT_EQ(e.message(), QStringLiteral("无法写入输出文件"));
    }
  }
}

TEST_F(EngineImageToolsApiTest, ForwardersRefuseBeforeTheBridgeIsStarted) {
  // The forwarders are static and take no client, so the started client of this fixture doesn't
  // help them. Several calls give fewer arguments than the API methods above and so also check
  // that the defaults compile.
  const ForwarderCase forwarders[] = {
      {"copyExifToJpegFromSource", [] { (void)EngineImageTools::copyExifToJpegFromSource("/t.jpg", "/s.jpg"); }},
      {"cropImageRegionToJpeg",
       [] { (void)EngineImageTools::cropImageRegionToJpeg("/s.jpg", 0, 0, 48, 48, "/o.jpg"); }},
      {"decodeCameraRawPreviewJpeg", [] { (void)EngineImageTools::decodeCameraRawPreviewJpeg("/s.dng", 2048, 92); }},
      {"extractCameraRawEmbeddedJpeg", [] { (void)EngineImageTools::extractCameraRawEmbeddedJpeg("/s.dng"); }},
      {"generateCenterCropThumbnail", [] { (void)EngineImageTools::generateCenterCropThumbnail("/s.jpg"); }},
      {"getImageDimensions", [] { (void)EngineImageTools::getImageDimensions("/s.jpg"); }},
      {"resizeImage", [] { (void)EngineImageTools::resizeImage("/s.jpg", 512, 82); }},
      {"inpaintSavePreviewRgba", [] { (void)EngineImageTools::inpaintSavePreviewRgba({}, 1, 1, "/o.jpg", 95); }},
      {"exportImagesToPdfWithProgress",
       [] { (void)EngineImageTools::exportImagesToPdfWithProgress({"/s.jpg"}, "/o.pdf", {}); }},
      {"exportLongJigsawJpegWithProgress",
       [] { (void)EngineImageTools::exportLongJigsawJpegWithProgress({}, 1, 15, 15, 15, 0xFFFFFFFFu, std::nullopt); }},
      {"exportPsdJigsawPng", [] { (void)EngineImageTools::exportPsdJigsawPng("/t.psd", {}, 1200, 1200); }},
      {"listSystemFontFamilies", [] { (void)EngineImageTools::listSystemFontFamilies(); }},
      {"loadSystemFontBytes", [] { (void)EngineImageTools::loadSystemFontBytes("Noto Sans", 400); }},
      {"parsePsdTemplate", [] { (void)EngineImageTools::parsePsdTemplate("/t.psd"); }},
      {"resizePickThumbWithWatermarkJson",
       [] { (void)EngineImageTools::resizePickThumbWithWatermarkJson("/s.jpg", 1600, std::nullopt); }},
      {"takeLongJigsawExportResult", [] { (void)EngineImageTools::takeLongJigsawExportResult(); }},
  };
  for (const auto& c : forwarders) expectRefusedBeforeInit(fake, c);
}

}  // namespace
}  // namespace test_support

// Image tool calls: wire layout of each, decoding of its reply, error replies, forwarders before the
// bridge is started.
#include <gtest/gtest.h>

#include <vector>

#include "bridge_client/api_call_case.h"
#include "bridge_client/bridge_client_fixture.h"
#include "bridge_client/engine_image_tools_api.h"
#include "bridge_client/wire_bytes.h"

namespace test_support {
namespace {

using bridge::FunctionId;

const Bytes kJpeg{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0xFF, 0xD9};

QByteArray asQByteArray(const Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

Bytes jpegReply() { return WireBytes().success().bytes(kJpeg); }

class EngineImageToolsApiTest : public BridgeClientTest {
 protected:
  std::vector<ApiCallCase> cases() {
    EngineImageToolsApi api(client());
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
           return expectResult(api.cropImageRegionToJpeg("/p/a.jpg", 12.25f, 0.1f, 300.0f, 200.5f, "/tmp/crop.jpg", 95),
                               crop);
         }},
        {"decodeCameraRawPreviewJpeg", FunctionId::decode_camera_raw_preview_jpeg,
         WireBytes().str("/p/a.NEF").u32(2048).u8(92).u32(0), jpegReply(), true,
         [api]() mutable {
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
           return expectResult(api.generateCenterCropThumbnail("/p/a.jpg", 4, 3, 300, 80), asQByteArray(kJpeg));
         }},
        {"getImageDimensions", FunctionId::get_image_dimensions, WireBytes().str("/p/竖图.heic"),
         WireBytes().success().u32(4000).u32(6000), true,
         [api]() mutable {
           return expectResult(api.getImageDimensions(QStringLiteral("/p/竖图.heic")), bridge::ImageDimensions{4000, 6000});
         }},
        {"resizeImage", FunctionId::resize_image, WireBytes().str("/p/a.png").u32(512).u8(82), jpegReply(), true,
         [api]() mutable { return expectResult(api.resizeImage("/p/a.png", 512, 82), asQByteArray(kJpeg)); }},
    };
  }
};

TEST_F(EngineImageToolsApiTest, EachMethodSendsItsWireLayoutAndDecodesItsReply) {
  for (const auto& c : cases()) expectRoundTrip(fake, c);
}

TEST_F(EngineImageToolsApiTest, ErrorRepliesCarryTheEngineText) {
  for (const auto& c : cases()) expectErrorReply(fake, c);
}

TEST_F(EngineImageToolsApiTest, ForwardersRefuseBeforeTheBridgeIsStarted) {
  const ForwarderCase forwarders[] = {
      {"copyExifToJpegFromSource", [] { (void)EngineImageTools::copyExifToJpegFromSource("/t.jpg", "/s.jpg"); }},
      {"cropImageRegionToJpeg",
       [] { (void)EngineImageTools::cropImageRegionToJpeg("/s.jpg", 0, 0, 48, 48, "/o.jpg"); }},
      {"decodeCameraRawPreviewJpeg", [] { (void)EngineImageTools::decodeCameraRawPreviewJpeg("/s.dng", 2048, 92); }},
      {"extractCameraRawEmbeddedJpeg", [] { (void)EngineImageTools::extractCameraRawEmbeddedJpeg("/s.dng"); }},
      {"generateCenterCropThumbnail", [] { (void)EngineImageTools::generateCenterCropThumbnail("/s.jpg"); }},
      {"getImageDimensions", [] { (void)EngineImageTools::getImageDimensions("/s.jpg"); }},
      {"resizeImage", [] { (void)EngineImageTools::resizeImage("/s.jpg", 512, 82); }},
  };
  for (const auto& c : forwarders) expectRefusedBeforeInit(fake, c);
}

}  // namespace
}  // namespace test_support

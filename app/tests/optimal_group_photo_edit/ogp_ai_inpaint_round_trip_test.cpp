// The AI repaint round trip on the fake engine and the local stand-in of an image service: what each preset
// sends (size, quality, mask, tier, aspect), the user's selection kept under a widened upload, the answer's
// size aligned into the context, references and their limits, and earlier patches re-applied.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThreadPool>

#include <vector>

#include "ai_image/ai_image_log_capture.h"
#include "ai_image/ai_image_stand_in.h"
#include "ai_image/ai_image_test_bytes.h"
#include "bridge_client/bridge_client_fixture.h"
#include "bridge_client/wire_bytes.h"
#include "manual_clock.h"
#include "optimal_group_photo/service/ogp_ai_inpaint_service.h"
#include "run_until_done.h"
#include "service/ai_image/ai_inpaint_remote_config.h"
#include "utils/vexilo_http_overrides.h"

namespace {

using test_support::Bytes;
using test_support::errorMessage;
using test_support::runUntilDone;
using test_support::successMessage;
using test_support::WireBytes;

// Runs the repaint service from the user's selection to the finished patch, with a fake engine on
// one side and a local HTTP server on the other. A test starts a call, checks what was dispatched
// to the engine, answers it with reply(), and only then waits for the result, because the image
// request is built from the engine's upload. The server records requests and returns scripted
// answers. Images are mostly bare headers, as the service needs their stated size and not their
// pixels.
Bytes ogpWire(const QByteArray& bytes) { return Bytes(bytes.begin(), bytes.end()); }

// A Preview buffer header of the size; the fake engine never reads the pixels.
QByteArray packedHeader(quint32 width, quint32 height) {
  QByteArray bytes(8, 0);
  for (int i = 0; i < 4; ++i) {
    // Low byte first, width before height: 2000 is 0x07D0 and becomes D0 07 00 00.
    bytes[i] = static_cast<char>(width >> (8 * i));
    bytes[4 + i] = static_cast<char>(height >> (8 * i));
  }
  return bytes;
}

// The chat form of an answer carries the image as a data URL inside Markdown text. The type always
// says PNG, even where a test passes bytes that are no image.
QJsonObject chatAnswerWithImage(const QByteArray& image) {
  const QString url = "data:image/png;base64," + QString::fromLatin1(image.toBase64());
  return {{"status", 200},
          {"json", QJsonObject{{"choices", QJsonArray{QJsonObject{
                                               {"message", QJsonObject{{"content", "![image](" + url + ")"}}}}}}}}};
}

class OgpAiInpaintRoundTripTest : public test_support::BridgeClientTest {
 protected:
  void SetUp() override {
    BridgeClientTest::SetUp();
    // The server is one shared object, so requests and scripts of an earlier test have to be
    // cleared.
    standIn.reset();
  }

  OgpAiInpaintService service() {
    // The context is built from the fixture's members and holds a plain pointer to remoteConfig,
    // so a service must not outlive its test.
    return OgpAiInpaintService(client(), [this] {
      return AiImageProviderContext{clock, AiImageKnownHosts::standard(), &remoteConfig, QThreadPool::globalInstance(),
                                    [] { return VexiloHttpOverrides::createHttpClient(); }};
    });
  }
  AiImageApiConfig config(AiImageModelPreset preset) const {
    return {QStringLiteral("http://localhost:%1/v1").arg(standIn.port()), "sk-round-trip", preset};
  }

  // The engine's upload: a JPEG patch of the upload size, its mask, and a context over the region.
  static bridge::OgpAiInpaintUploadResult upload(quint32 width, quint32 height) {
    bridge::OgpAiInpaintUploadResult result;
    // Patch and mask state the upload size in their headers and hold no picture.
    result.patch_jpeg = ogpWire(ai_image_test::jpegHead(0xC0, static_cast<int>(width), static_cast<int>(height)));
    result.mask_png = ogpWire(ai_image_test::pngHead(width, height));
    // In order: the crop, the selection, the scale and the upload size. The selection 100, 50,
    // 301, 101 is the engine's, which the chat test tells apart from the user's own.
    result.crop_context = {90, 40, 320, 120, 100, 50, 301, 101, 1, width, height, 0, 0};
    result.source_packed_rgba = {1, 2, 3};
    // The two pads differ, so a mix-up of x and y would show.
    result.canvas_pad_x = 4;
    result.canvas_pad_y = 6;
    return result;
  }

  QJsonObject onlyRequest() {
    const QJsonArray requests = standIn.requests();
    // This only records a failure and goes on; without a request the array yields an undefined
    // value and the caller gets an empty object.
    EXPECT_EQ(requests.size(), 1);
    return requests.at(0).toObject();
  }

  QTemporaryDir dir;
  AiImageStandIn& standIn = AiImageStandIn::shared();
  // Has to be declared before log, which is initialised from it, as members are set up in the
  // order of declaration.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  AiInpaintRemoteConfig remoteConfig;
  AiImageLogCapture log{clock};
};

TEST_F(OgpAiInpaintRoundTripTest, ImagesEditsSendsTheUploadSizeAndQualityButNoMaskTierOrAspect) {
  OgpAiInpaintService repaint = service();
  auto running = repaint.runInpaintPatchOnPacked(config(AiImageModelPreset::image2), AiInpaintGptQuality::high,
                                                 AiInpaintOutputTier::k4, packedHeader(2000, 1000), {},
                                                 {100.4, 50.2, 300, 100}, "去掉路人");
  ASSERT_EQ(lastCall().functionId, 83);
  // The selection is snapped outwards to whole pixels: 100.4 to 400.4 becomes 100 to 401, so 301
  // wide, and 50.2 to 150.2 becomes 50 to 151, so 101 high. The long side is 0 although tier k4
  // was chosen, because this preset does not use the tier.
  EXPECT_EQ(lastCall().arguments, Bytes(WireBytes()
                                            .bytes(ogpWire(packedHeader(2000, 1000)))
                                            .f64(100).f64(50).f64(301).f64(101).u32(0).boolean(true)));
  reply(successMessage(upload(1024, 768)));
  const OgpAiInpaintPatchResult result = runUntilDone(std::move(running));

  const QJsonArray parts = onlyRequest()["parts"].toArray();
  QStringList names;
  for (const QJsonValue& part : parts) names << part["name"].toString();
  // The complete list of parts is compared, so a mask, tier or aspect added to the request would
  // fail here.
  EXPECT_EQ(names, (QStringList{"model", "prompt", "size", "quality", "image[]"}));
  // The size is that of the engine's upload and not of the selection or the tier.
  EXPECT_EQ(parts[2]["text"].toString(), "1024x768");
  EXPECT_EQ(parts[3]["text"].toString(), "high");
  EXPECT_TRUE(parts[1]["text"].toString().endsWith("去掉路人"));

  // The context changes only when the answer's size differs from the upload, so here it must equal
  // the engine's exactly.
  EXPECT_EQ(result.ctx, fromBridgeCropContext(upload(1024, 768).crop_context)) << "an answer of the upload size";
  EXPECT_EQ(result.apiOutputWidth, 1024);
  EXPECT_EQ(result.apiOutputHeight, 768);
  EXPECT_EQ(result.canvasPadX, 4);
  EXPECT_EQ(result.sourcePackedRgba, QByteArray("\x01\x02\x03"));
}

TEST_F(OgpAiInpaintRoundTripTest, ChatWidensTheUploadToTheAspectAndKeepsTheUsersSelection) {
  OgpAiInpaintService repaint = service();
  auto running = repaint.runInpaintPatchOnPacked(config(AiImageModelPreset::nanoBanana), AiInpaintGptQuality::high,
                                                 AiInpaintOutputTier::k2, packedHeader(2000, 1000), {},
                                                 {100, 100, 300, 100}, "补全背景");
  ASSERT_EQ(lastCall().functionId, 83);
  // 300 × 100 is nearest "21:9": 129 high about its centre, snapped outwards to 85..215.
  EXPECT_EQ(lastCall().arguments, Bytes(WireBytes()
                                            .bytes(ogpWire(packedHeader(2000, 1000)))
                                            .f64(100).f64(85).f64(300).f64(130).u32(2048).boolean(false)));
  reply(successMessage(upload(1024, 440)));
  const OgpAiInpaintPatchResult result = runUntilDone(std::move(running));

  const QJsonObject body = onlyRequest()["json"].toObject();
  // The whole object is compared: the tier and the aspect are sent, and the quality passed in is
  // not.
  EXPECT_EQ(body["generationConfig"]["imageConfig"].toObject(),
            (QJsonObject{{"imageSize", "2K"}, {"aspectRatio", "21:9"}}));
  const QJsonArray content = body["messages"][0]["content"].toArray();
  EXPECT_EQ(content.size(), 3) << "instruction, patch and mask";
  EXPECT_TRUE(content[0]["text"].toString().startsWith("The first image is a cropped region from a photo."));
  // The engine reported 100, 50, 301, 101, yet the result carries what the user selected. The
  // crop, in contrast, stays the engine's, since it tells where the patch belongs.
  EXPECT_EQ(result.ctx.selection, (OgpRectD{100, 100, 300, 100}));
  EXPECT_EQ(result.ctx.crop, (OgpRectD{90, 40, 320, 120}));
  EXPECT_EQ(result.ctx.uploadPatchWidth, 1024);

  const auto plan = log.linesWith(QStringLiteral("[AI重绘] [上传计划]"));
  ASSERT_EQ(plan.size(), 1);
  EXPECT_TRUE(plan[0].text.contains("sel=(100,100) 300×100 crop=(90,40) 320×120 upload=1024×440 scale=1.000"));
  EXPECT_TRUE(plan[0].text.contains("outputSize=2K jpeg="));
  EXPECT_FALSE(plan[0].text.contains("outputQuality")) << "the quality is the images-edits preset's";
  EXPECT_TRUE(log.linesWith(QStringLiteral("[AI重绘] [API 输出] crop=320×120 upload=1024×440 api=1024×440 tier=2K"))
                  .size() == 1);
  // The API key must not reach any log line.
  EXPECT_FALSE(log.texts().join('\n').contains("sk-round-trip"));
}

TEST_F(OgpAiInpaintRoundTripTest, AnAnswerOfAnotherSizeRealignsAndAnUnreadableOneDoesNot) {
  // Twice the upload's size moves the context's upload width from 1024 to 2048. An answer without
  // a readable size gives an API width of 0 and leaves the context at 1024.
  const struct {
    const char* name;
    QByteArray answer;
    std::int64_t uploadWidth;
    std::int64_t apiWidth;
  } cases[] = {{"larger answer", ai_image_test::pngHead(2048, 880), 2048, 2048},
               {"unreadable answer", QByteArray("not an image at all"), 1024, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, and before the script is set, so that a case meets only its own
    // answer.
    standIn.reset();
    standIn.script("chat/completions", QJsonArray{chatAnswerWithImage(c.answer)});
    OgpAiInpaintService repaint = service();
    auto running = repaint.runInpaintPatchOnPacked(config(AiImageModelPreset::nanoBanana), AiInpaintGptQuality::low,
                                                   AiInpaintOutputTier::k1, packedHeader(2000, 1000), {},
                                                   {100, 100, 300, 100}, "补全背景");
    reply(successMessage(upload(1024, 440)));
    const OgpAiInpaintPatchResult result = runUntilDone(std::move(running));
    EXPECT_EQ(result.ctx.uploadPatchWidth, c.uploadWidth);
    EXPECT_EQ(result.apiOutputWidth, c.apiWidth);
    // The answer's bytes are passed on unchanged, even when no size could be read from them.
    EXPECT_EQ(result.patchJpeg, c.answer);
  }
}

TEST_F(OgpAiInpaintRoundTripTest, AnAnswerStatingMoreThanFortyMillionPixelsIsRefused) {
  // 8000 × 6000 is 48 million pixels. Only the header exists, so the refusal has to come from the
  // stated size, before any decoding.
  standIn.script("chat/completions", QJsonArray{chatAnswerWithImage(ai_image_test::pngHead(8000, 6000))});
  OgpAiInpaintService repaint = service();
  auto running = repaint.runInpaintPatchOnPacked(config(AiImageModelPreset::nanoBanana), AiInpaintGptQuality::low,
                                                 AiInpaintOutputTier::k1, packedHeader(2000, 1000), {},
                                                 {100, 100, 300, 100}, "补全背景");
  reply(successMessage(upload(1024, 440)));
  try {
    runUntilDone(std::move(running));
    ADD_FAILURE() << "an oversized answer was taken";
  } catch (const OgpAiInpaintError& e) {
    EXPECT_STREQ(e.what(), "AI 返回图片尺寸异常，请重试");
  }
}

// Adds real files on disk as references, which the engine prepares one after another before their
// total is judged.
class OgpAiInpaintReferencesTest : public OgpAiInpaintRoundTripTest {
 protected:
  QString reference(const QString& name) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ai_image_test::jpegHead(0xC0, 64, 48));
    return path;
  }
  // Answers each reference preparation in turn with `prepared`, then the outcome of the whole list.
  QString failureOf(AiImageModelPreset preset, const QStringList& paths, const QByteArray& prepared) {
    OgpAiInpaintService repaint = service();
    auto loading = repaint.referencesFromPaths(paths, 1024, preset);
    for (qsizetype i = 0; i < paths.size(); ++i) {
      // The next preparation must have been dispatched by now. If not, as with a missing file, the
      // loop ends and the outcome below tells why.
      if (fake.dispatched.size() != static_cast<std::size_t>(i + 1) || lastCall().functionId != 82) break;
      reply(WireBytes().success().bytes(ogpWire(prepared)));
      // Lets the service take in the reply and dispatch the next reference before the loop checks
      // the count again.
      QCoreApplication::sendPostedEvents();
    }
    try {
      const QList<AiInpaintReferenceInput> references = runUntilDone(std::move(loading));
      // Success is returned as text too, so a test compares one string whichever way the call
      // ends.
      return QStringLiteral("%1 references").arg(references.size());
    } catch (const OgpAiInpaintError& e) {
      return QString::fromUtf8(e.what());
    }
  }
};

TEST_F(OgpAiInpaintReferencesTest, TwoLargePreparedReferencesFailOnlyForTheChatPreset) {
  const QStringList paths{reference("甲.jpg"), reference("乙.jpg")};
  // Two of 25 MiB make 50, over the chat preset's 40. The files on disk are tiny, so the limit is
  // shown to apply to the prepared bytes.
  const QByteArray prepared(25 * 1048576, '\x7f');
  EXPECT_EQ(failureOf(AiImageModelPreset::nanoBanana, paths, prepared),
            QStringLiteral("参考图总体积超过 40MB，请减少张数或压缩图片"));
  // failureOf counts dispatched calls from one, so those of the first run have to go.
  fake.dispatched.clear();
  EXPECT_EQ(failureOf(AiImageModelPreset::image2, paths, prepared), QStringLiteral("2 references"));
}

TEST_F(OgpAiInpaintReferencesTest, AMissingOrRefusedReferenceNamesItsFile) {
  const QString gone = reference("已删除.jpg");
  QFile::remove(gone);
  EXPECT_EQ(failureOf(AiImageModelPreset::image2, {gone}, {}), QStringLiteral("参考图不存在：已删除.jpg"));
  // A missing file is found before the engine is asked for anything.
  EXPECT_TRUE(fake.dispatched.empty());

  const QString path = reference("参考.jpg");
  // An error with the size code passes through with just its "StateError: " prefix removed, so the
  // code stays readable for the caller. Other errors are replaced by a message naming the file.
  const struct {
    const char* engineError;
    const char* raised;
  } cases[] = {{"StateError: OGP_AI_SIZE:reference_too_small:12x900", "OGP_AI_SIZE:reference_too_small:12x900"},
               {"解码失败", "参考图处理失败：参考.jpg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.engineError);
    OgpAiInpaintService repaint = service();
    auto loading = repaint.referencesFromPaths({path}, 0, AiImageModelPreset::image2);
    EXPECT_EQ(lastCall().functionId, 82);
    reply(errorMessage(c.engineError));
    try {
      runUntilDone(std::move(loading));
      ADD_FAILURE() << "the failed preparation was taken";
    } catch (const OgpAiInpaintError& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.raised));
    }
  }
}

TEST_F(OgpAiInpaintRoundTripTest, EarlierPatchesGoToTheEngineOnlyWhenNeeded) {
  OgpAiInpaintService repaint = service();
  OgpAiInpaintEdit gone;
  gone.patchRelPath = ".ogp_preview/patches/ai_inpaint_9.png";
  // 40 wide and 30 high, while the calls below state the height first, as 30, 40.
  const QByteArray fitting = packedHeader(40, 30);
  // With no patch file on disk and a buffer that already fits, the same bytes come back without an
  // engine call.
  EXPECT_EQ(runUntilDone(repaint.applyPriorEditsOnPacked({gone}, fitting, dir.path(), 30, 40, 100, 200)), fitting);
  EXPECT_TRUE(fake.dispatched.empty()) << "no patch and a buffer of the stated size";

  ASSERT_TRUE(QDir(dir.path()).mkpath(".ogp_preview/patches"));
  QFile patch(dir.filePath(gone.patchRelPath));
  ASSERT_TRUE(patch.open(QIODevice::WriteOnly));
  patch.write("png");
  // Closed before the call so that the content is written out when the service looks for the file.
  patch.close();
  // The patch covers 110..130 by 210..220, inside the region that starts at 100, 200 and is 40 ×
  // 30 in size.
  gone.cropLeft = 110;
  gone.cropTop = 210;
  gone.cropWidth = 20;
  gone.cropHeight = 10;
  auto applying = repaint.applyPriorEditsOnPacked({gone}, fitting, dir.path(), 30, 40, 100, 200);
  // The same edit now needs the engine, since its patch file exists.
  ASSERT_EQ(fake.dispatched.size(), 1u);
  EXPECT_EQ(lastCall().functionId, 64);
  reply(WireBytes().success().bytes(ogpWire(packedHeader(40, 30))));
  EXPECT_EQ(runUntilDone(std::move(applying)), packedHeader(40, 30));
}

TEST_F(OgpAiInpaintRoundTripTest, TheFusionSourceSendsWidthBeforeHeight) {
  OgpAiInpaintFusionSource source(client());
  auto preparing = source.prepareRoi("/p/底图.jpg", 1600, 2400, {}, "/p/底图.jpg", 800, 1200, {},
                                     OgpRectD{400.5, 300, 400, 200});
  ASSERT_EQ(lastCall().functionId, 84);
  // prepareRoi takes each size as height, width, and the engine expects width first: 1600, 2400
  // goes out as 2400, 1600, and 800, 1200 as 1200, 800. The two zero counts are the empty edit
  // lists. 400.5 has an exact float form, so comparing the bytes is reliable.
  EXPECT_EQ(lastCall().arguments, Bytes(WireBytes()
                                            .str("/p/底图.jpg").str("/p/底图.jpg").u32(2400).u32(1600)
                                            .f32(1200).f32(800).f32(400.5f).f32(300).f32(400).f32(200)
                                            .count(0).count(0)));
  bridge::OgpInpaintFusionRoiResult region{{1, 2}, 400, 300, 400, 200, true};
  reply(successMessage(region));
  EXPECT_EQ(runUntilDone(std::move(preparing)), region);
}

TEST(OgpAiInpaintPrompt, ReferencePhrasesByCount) {
  // The instruction is trimmed before it is put into the sentence.
  EXPECT_TRUE(buildAiInpaintPrompt("  换成蓝天 ", 0).contains("Only modify the white masked area: 换成蓝天. Keep"));
  // Patch and mask are images 1 and 2, so references count from 3: one is Image 3, and three are
  // Images 3 through 5.
  EXPECT_TRUE(buildAiInpaintPrompt("a", 1).contains("Image 3 is a reference photo for the edit."));
  const QString three = buildAiInpaintPrompt("加一个人", 3);
  EXPECT_TRUE(three.contains("Images 3 through 5 are reference photos"));
  EXPECT_TRUE(three.endsWith("User instruction: 加一个人"));
}

}  // namespace

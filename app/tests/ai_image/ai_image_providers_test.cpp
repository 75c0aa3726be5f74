// Both AI image clients against the local stand-in of an image service: the requests field by field, the
// relay's host swap and retry waits on the manual clock, failures and answers without an image, and the
// Base64 encoding of large images on a worker; the chat body built as bytes.
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <random>
#include <thread>

#include "ai_image/ai_image_log_capture.h"
#include "ai_image/ai_image_stand_in.h"
#include "ai_image/ai_image_test_bytes.h"
#include "ai_image/ai_image_test_presets.h"
#include "manual_clock.h"
#include "pump_until.h"
#include "run_until_done.h"
#include "service/ai_image/ai_image_api_errors.h"
#include "service/ai_image/ai_image_data_url.h"
#include "service/ai_image/ai_image_provider.h"
#include "service/ai_image/ai_image_response_parser.h"
#include "service/ai_image/ai_inpaint_remote_config.h"
#include "service/ai_image/providers/openai_chat_body.h"
#include "utils/vexilo_http_overrides.h"

namespace {

using test_support::pumpUntil;
using test_support::runUntilDone;

class AiImageProvidersTest : public testing::Test {
 protected:
  void SetUp() override {
    standIn.reset();
    hosts.apiyiBaseUrl = standIn.origin() + "/v1";
    // Both names lead to the same local server, so the relay's host swap works without a second
    // server and shows up in the Host header of the requests.
    hosts.apiyiMainHost = "127.0.0.1";
    hosts.apiyiAlternativeHost = "localhost";
  }

  AiImageProviderContext context() {
    return {clock, hosts, &remoteConfig, QThreadPool::globalInstance(), [] { return VexiloHttpOverrides::createHttpClient(); }};
  }
  AiInpaintRequest request(AiImageModelPreset preset, const QString& baseUrl) {
    AiInpaintRequest r;
    // The key has a blank at each end; the requests are expected to carry it trimmed, as "Bearer
    // sk-test-secret".
    r.config = {baseUrl, " sk-test-secret ", preset};
    r.patch = ai_image_test::jpegHead(0xC0, 320, 200);
    r.mask = ai_image_test::pngHead(320, 200);
    r.prompt = "把天空换成蓝色";
    return r;
  }
  QByteArray edit(AiImageModelPreset preset, AiInpaintRequest r) {
    // The provider is held here until runUntilDone returns, so it outlives the edit that runs on
    // it.
    std::unique_ptr<AiImageProvider> provider = createAiImageProvider(preset, context());
    return runUntilDone(provider->editRegion(std::move(r)));
  }
  // The user text of a failed edit.
  QString failureOf(AiImageModelPreset preset, AiInpaintRequest r) {
    // Only the exception made for the user is turned into text. Another type passes through and
    // fails the test instead of being mistaken for a user text.
    try {
      edit(preset, std::move(r));
    } catch (const AiImageApiException& failure) {
      return failure.text();
    }
    // Equal to none of the expected texts, so an edit that succeeds unexpectedly shows up in the
    // comparison.
    return "<no failure>";
  }
  QJsonArray partsOf(const QJsonValue& request) { return request["parts"].toArray(); }
  // The stand-in under a host name that belongs to no known provider.
  QString plainBase() const { return QStringLiteral("http://localhost:%1/v1").arg(standIn.port()); }

  AiImageStandIn& standIn = AiImageStandIn::shared();
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  AiImageKnownHosts hosts = AiImageKnownHosts::standard();
  AiInpaintRemoteConfig remoteConfig;
  // Must stay below clock, because members are initialised in the order of declaration and the log
  // takes its time stamps from that clock.
  AiImageLogCapture log{clock};
};

TEST_F(AiImageProvidersTest, ImagesEditsSendsFieldsAndFilesInOrderWithoutSizeQualityOrMask) {
  // The base URL ends in a slash here, yet the path must come out as /v1/images/edits without a
  // double one.
  AiInpaintRequest r = request(kImage2, plainBase() + "/");
  // The 2 is the number of references: the patch is picture 1, so the prompt has to speak of
  // pictures 2 and 3.
  r.prompt = buildGptImageEditsPrompt("  把天空换成蓝色 ", 2);
  // The two contents differ in length, 5 and 6 bytes, so swapped references would be noticed by
  // the size check below.
  r.references = {{QByteArray("ref-a"), "image/jpeg"}, {QByteArray("ref-bb"), "image/jpeg"}};
  const QByteArray image = edit(kImage2, r);
  EXPECT_EQ(aiImageDimensionsFromBytes(image), (std::pair{320, 200}));

  const QJsonArray requests = standIn.requests();
  ASSERT_EQ(requests.size(), 1);
  const QJsonValue sent = requests[0];
  EXPECT_EQ(sent["path"].toString(), "/v1/images/edits");
  EXPECT_EQ(sent["headers"]["authorization"].toString(), "Bearer sk-test-secret");
  EXPECT_EQ(sent["headers"]["connection"].toString().toLower(), "close");
  const QJsonArray parts = partsOf(sent);
  const struct {
    const char* name;
    QJsonValue filename;
    QJsonValue contentType;
    // The value -1 marks a text field, whose size is not compared.
    int size;
  } expected[] = {{"model", QJsonValue::Null, QJsonValue::Null, -1},
                  {"prompt", QJsonValue::Null, QJsonValue::Null, -1},
                  {"image[]", "image.jpg", "image/jpeg", int(r.patch.size())},
                  {"image[]", "reference_0.jpg", "image/jpeg", 5},
                  {"image[]", "reference_1.jpg", "image/jpeg", 6}};
  // Five parts also prove that no size, quality or mask part was sent. The loop needs the count to
  // match, hence the ASSERT.
  ASSERT_EQ(parts.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(parts[i]["name"].toString(), expected[i].name) << i;
    EXPECT_EQ(parts[i]["filename"], expected[i].filename) << i;
    EXPECT_EQ(parts[i]["contentType"], expected[i].contentType) << i;
    if (expected[i].size >= 0) {
      EXPECT_EQ(parts[i]["size"].toInt(), expected[i].size) << i;
    }
  }
  EXPECT_EQ(parts[0]["text"].toString(), "gpt-image-2");
  EXPECT_EQ(parts[1]["text"].toString(), r.prompt);
  EXPECT_TRUE(r.prompt.startsWith("图1是待编辑的画面，图2、图3 是参考图（其用途以“用户要求”为准）。"));
  EXPECT_TRUE(r.prompt.endsWith("\n用户要求：把天空换成蓝色"));

  const QList<AiImageLogCapture::Line> started = log.linesWith("[HTTP 请求]");
  ASSERT_EQ(started.size(), 1);
  // Size and quality are logged as auto although neither is in the request; the log shows the
  // effective choice.
  EXPECT_TRUE(started[0].text.contains("POST " + plainBase() + "/images/edits attempt=1/3 model=gpt-image-2 size=auto quality=auto"));
  EXPECT_TRUE(started[0].text.contains(" mask=off promptLen="));
  // value(0) yields an empty line when nothing was logged, so the check fails instead of reading
  // past the list.
  EXPECT_EQ(log.linesWith("[HTTP 响应]").value(0).text.contains("dim=320×200"), true);
  EXPECT_FALSE(log.texts().join('\n').contains("sk-test-secret"));
}

TEST_F(AiImageProvidersTest, ImagesEditsSendsSizeQualityAndTheMaskWhenAsked) {
  AiInpaintRequest r = request(kImage2, plainBase());
  // The blanks must be gone in the part that is sent and in the log line.
  r.size = " 1024x1024 ";
  r.quality = "high";
  r.useMask = true;
  edit(kImage2, r);
  const QJsonArray parts = partsOf(standIn.requests().at(0));
  QStringList names;
  for (const QJsonValue& part : parts) names.append(part["name"].toString());
  // The order matters here: text fields come first, then the files, and the indexes 2 and 5 below
  // rely on it.
  EXPECT_EQ(names, (QStringList{"model", "prompt", "size", "quality", "image[]", "mask"}));
  EXPECT_EQ(parts[2]["text"].toString(), "1024x1024");
  EXPECT_EQ(parts[5]["filename"].toString(), "mask.png");
  EXPECT_EQ(parts[5]["contentType"].toString(), "image/png");
  EXPECT_TRUE(log.linesWith("[HTTP 请求]").value(0).text.contains("size=1024x1024 quality=high"));
}

TEST_F(AiImageProvidersTest, EmptyMaskIsNotSentEvenWhenAsked) {
  AiInpaintRequest r = request(kImage2, plainBase());
  r.useMask = true;
  // An empty mask overrides useMask, both in the parts sent and in what the log reports.
  r.mask.clear();
  edit(kImage2, r);
  for (const QJsonValue& part : partsOf(standIn.requests().at(0))) EXPECT_NE(part["name"].toString(), "mask");
  EXPECT_TRUE(log.linesWith("[HTTP 请求]").value(0).text.contains("mask=off"));
}

TEST_F(AiImageProvidersTest, RelayConnectionDropsAlternateHostsAndWaitThreeThenSixSeconds) {
  // One drop for each of the three attempts, so the last one fails too and the error reaches the
  // caller.
  standIn.script("images/edits", QJsonArray{QJsonObject{{"drop", true}}, QJsonObject{{"drop", true}}, QJsonObject{{"drop", true}}});
  std::unique_ptr<AiImageProvider> provider = createAiImageProvider(kImage2, context());
  auto outcome = std::make_shared<test_support::TaskOutcome<QByteArray>>();
  // Starts the edit without blocking, because the test itself has to move the clock while the
  // client waits between attempts. The provider above stays alive for all attempts.
  test_support::watchTask(provider->editRegion(request(kImage2, hosts.apiyiBaseUrl + "/")), outcome);

  // The clock may move only after the client has announced its retry. Moved earlier, the wait
  // would begin at the later time and its 3 seconds would not pass.
  ASSERT_TRUE(pumpUntil([&] { return log.linesWith("[HTTP 重试]").size() == 1; }));
  clock->advanceBy(3000);
  ASSERT_TRUE(pumpUntil([&] { return log.linesWith("[HTTP 重试]").size() == 2; }));
  clock->advanceBy(6000);
  ASSERT_TRUE(pumpUntil([&] { return outcome->done(); }));

  // Rethrowing an empty exception pointer is undefined, so the test stops here if the edit did not
  // fail.
  ASSERT_TRUE(outcome->error);
  try {
    std::rethrow_exception(outcome->error);
  } catch (const AiImageApiException& failure) {
    EXPECT_EQ(failure.text(), "无法连接到 API易 服务，请检查网络、代理或 Base URL 后重试");
  }
  const QJsonArray requests = standIn.requests();
  ASSERT_EQ(requests.size(), 3);
  const QString port = QString::number(standIn.port());
  // The attempts go to the main host, the alternative and the main host again; the port stays the
  // same.
  EXPECT_EQ(requests[0]["host"].toString(), "127.0.0.1:" + port);
  EXPECT_EQ(requests[1]["host"].toString(), "localhost:" + port);
  EXPECT_EQ(requests[2]["host"].toString(), "127.0.0.1:" + port);
  const QList<AiImageLogCapture::Line> started = log.linesWith("[HTTP 请求]");
  ASSERT_EQ(started.size(), 3);
  // Times on the manual clock: the first attempt at 0, the second after 3000, the third after 6000
  // more, at 9000.
  EXPECT_EQ(started[0].atMs, 0);
  EXPECT_EQ(started[1].atMs, 3000);
  EXPECT_EQ(started[2].atMs, 9000);
  EXPECT_TRUE(log.linesWith("[HTTP 重试]")[0].text.contains("连接中断，3s 后重试"));
  EXPECT_TRUE(log.linesWith("[HTTP 重试]")[1].text.contains("连接中断，6s 后重试"));
}

TEST_F(AiImageProvidersTest, ServerErrorIsNotRetriedAndGivesTheGatewayText) {
  standIn.script("images/edits", QJsonArray{QJsonObject{{"status", 500}, {"json", QJsonObject{{"error", "boom"}}}}});
  EXPECT_EQ(failureOf(kImage2, request(kImage2, plainBase())), "当前调用的 API 服务商暂时无法响应，请稍后重试");
  // A single request: an answer with status 500 ends the edit, unlike a dropped connection, which
  // is tried again.
  EXPECT_EQ(standIn.requests().size(), 1);
  // The service's raw body goes to the log, while the user gets the gateway text without "boom".
  EXPECT_TRUE(log.linesWith("[HTTP 响应]").value(0).text.contains("status=500 body={\"error\": \"boom\"}"));
}

TEST_F(AiImageProvidersTest, SuccessWithoutAnImageGivesEachClientsOwnText) {
  // Status 200 with an empty data list: the request succeeded, but there is nothing to decode.
  standIn.script("images/edits", QJsonArray{QJsonObject{{"status", 200}, {"json", QJsonObject{{"data", QJsonArray{}}}}}});
  EXPECT_EQ(failureOf(kImage2, request(kImage2, plainBase())), "API 未返回图片数据");
  standIn.script("chat/completions", QJsonArray{QJsonObject{{"shape", "no_image"}}});
  EXPECT_EQ(failureOf(kNano, request(kNano, plainBase())), "API 未返回图片数据，请检查模型是否支持图像编辑");
  // Both edits logged a response; the last line is the one of the chat client.
  EXPECT_TRUE(log.linesWith("[HTTP 响应]").last().text.contains("无图片数据 body="));
}

TEST_F(AiImageProvidersTest, MissingBaseUrlFailsBeforeSending) {
  // Once the blanks and the slash are stripped, nothing is left of " / ", so it counts as missing
  // just like the empty string.
  EXPECT_EQ(failureOf(kImage2, request(kImage2, " / ")), "Base URL 未配置");
  EXPECT_EQ(failureOf(kNano, request(kNano, "")), "Base URL 未配置");
  EXPECT_EQ(standIn.requests().size(), 0);
}

TEST_F(AiImageProvidersTest, ChatSendsPromptAndImagesAsDataUrlsWithOnlyTheAspectRatio) {
  // Two trailing slashes, and still the path is /v1/chat/completions.
  AiInpaintRequest r = request(kNano, plainBase() + "//");
  r.references = {{QByteArray("ref"), "image/webp"}};
  r.aspectRatio = "16:9";
  // Blank counts as not given, so imageConfig below holds the aspect ratio alone.
  r.imageSize = "  ";
  const QByteArray image = edit(kNano, r);
  EXPECT_EQ(image, r.patch);  // the stand-in answers with the uploaded patch

  const QJsonValue sent = standIn.requests().at(0);
  EXPECT_EQ(sent["path"].toString(), "/v1/chat/completions");
  EXPECT_EQ(sent["headers"]["authorization"].toString(), "Bearer sk-test-secret");
  EXPECT_TRUE(sent["contentType"].toString().startsWith("application/json"));
  const QJsonValue body = sent["json"];
  EXPECT_EQ(body["model"].toString(), "gemini-3.1-flash-image-preview");
  const QJsonArray content = body["messages"][0]["content"].toArray();
  // Four entries: the prompt, the patch, the mask and one reference, in that order.
  ASSERT_EQ(content.size(), 4);
  EXPECT_EQ(content[0].toObject(), (QJsonObject{{"type", "text"}, {"text", r.prompt}}));
  EXPECT_EQ(content[1]["image_url"]["url"].toString(), QString::fromLatin1(dataUrlFromBytes(r.patch, "image/jpeg")));
  EXPECT_EQ(content[2]["image_url"]["url"].toString(), QString::fromLatin1(dataUrlFromBytes(r.mask, "image/png")));
  // The reference came in as image/webp, but the chat request labels every reference image/jpeg.
  EXPECT_EQ(content[3]["image_url"]["url"].toString(), "data:image/jpeg;base64," + QByteArray("ref").toBase64());
  EXPECT_EQ(body["modalities"].toArray(), (QJsonArray{"image", "text"}));
  EXPECT_EQ(body["generationConfig"].toObject(),
            (QJsonObject{{"responseModalities", QJsonArray{"IMAGE", "TEXT"}}, {"imageConfig", QJsonObject{{"aspectRatio", "16:9"}}}}));
  // The log prints the image size as given: its two blanks and the separating one make the three
  // before "aspect".
  EXPECT_TRUE(log.linesWith("[HTTP 请求]").value(0).text.contains("imageSize=   aspect=16:9"));
}

TEST_F(AiImageProvidersTest, ChatAnswerLargerThanOneReadSliceArrivesWhole) {
  AiInpaintRequest r = request(kNano, plainBase());
  // The patch has over 3 MiB, which is more than 4 MiB as Base64, so the answer has to be put
  // together from several reads. A lost or repeated slice would break the comparison.
  r.patch = ai_image_test::jpegHead(0xC0, 320, 200) + QByteArray(3 * 1024 * 1024 + 7, 'j');
  EXPECT_EQ(edit(kNano, r), r.patch);  // the stand-in answers with the uploaded patch
}

TEST_F(AiImageProvidersTest, ChatWithoutImageOptionsHasNoModalitiesAndReadsEveryAnswerShape) {
  for (const char* shape : {"chat_text", "chat_parts", "candidates", "data"}) {
    // Run for each shape, so that requests().at(0) is the request of this round.
    standIn.reset();
    standIn.script("chat/completions", QJsonArray{QJsonObject{{"shape", shape}}});
    EXPECT_EQ(edit(kNano, request(kNano, plainBase())), ai_image_test::jpegHead(0xC0, 320, 200)) << shape;
    const QJsonObject body = standIn.requests().at(0)["json"].toObject();
    EXPECT_FALSE(body.contains("modalities"));
    EXPECT_FALSE(body.contains("generationConfig"));
  }
}

TEST_F(AiImageProvidersTest, ChatFailuresMapStatusAndTransportTexts) {
  // The script is used up in order: the first call gets the 401, the second the dropped
  // connection.
  standIn.script("chat/completions", QJsonArray{QJsonObject{{"status", 401}, {"json", QJsonObject{{"error", QJsonObject{{"message", "bad"}}}}}},
                                                QJsonObject{{"drop", true}}});
  EXPECT_EQ(failureOf(kNano, request(kNano, plainBase())), "API Key 无效或未授权，请检查设置中的 Key 是否正确");
  // Without a status the connection text stands, not an empty "HTTP".
  EXPECT_EQ(failureOf(kNano, request(kNano, plainBase())), "无法连接到 API 服务器，请检查 Base URL、网络、代理或防火墙后重试");
  // Two calls made two requests, so the chat client does not retry after a dropped connection, as
  // the relay edit above does.
  EXPECT_EQ(standIn.requests().size(), 2);
  EXPECT_FALSE(log.texts().join('\n').contains("sk-test-secret"));
}

TEST_F(AiImageProvidersTest, MalformedBase64ReachesTheChatCallerAndIsMappedByImagesEdits) {
  // The character @ is outside the Base64 alphabet, so decoding must fail although the answer is
  // otherwise well formed.
  const QJsonObject malformed{{"status", 200}, {"json", QJsonObject{{"data", QJsonArray{QJsonObject{{"b64_json", "@@@@"}}}}}}};
  standIn.script("chat/completions", QJsonArray{malformed});
  // The chat client lets the decoding error out as it is, while the other client turns it into a
  // text for the user.
  EXPECT_THROW(edit(kNano, request(kNano, plainBase())), AiImageBase64Error);
  standIn.script("images/edits", QJsonArray{malformed});
  EXPECT_EQ(failureOf(kImage2, request(kImage2, plainBase())), "无法解码图片数据：Base64 格式错误");
}

TEST(AiImageDataUrlTest, EncodingIsStandardPaddedBase64) {
  // The length is given because the data begins with a zero byte, which would otherwise end the
  // string at once.
  const QByteArray sample("\x00\xFF\xFE\x10\x80\x7Fxyz", 9);
  // Lengths 0 to 9 cover each remainder by three, so results with no, one and two padding
  // characters all occur.
  for (qsizetype length = 0; length <= sample.size(); ++length) {
    const QByteArray bytes = sample.left(length);
    EXPECT_EQ(dataUrlFromBytes(bytes, "image/png"), "data:image/png;base64," + bytes.toBase64()) << length;
  }
  // Large images are encoded in spans side by side: every remainder after the whole groups, span counts
  // that do not divide the groups, and more spans than groups.
  QByteArray sampleRun(1000, Qt::Uninitialized);
  // The i / 7 term keeps the pattern from repeating every 256 bytes, so a span copied from the
  // wrong place is noticed. For i = 7 the sum is 917 + 1 = 918, and the low byte is 150.
  for (qsizetype i = 0; i < sampleRun.size(); ++i) sampleRun[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  for (const qsizetype length : {0, 2, 3, 4, 998, 999, 1000}) {
    const QByteArray bytes = sampleRun.left(length);
    for (const unsigned spans : {1u, 2u, 3u, 7u, 8u}) {
      // The exact size is needed up front, since the spans write into it directly: 1000 bytes are
      // 334 groups, the last one padded, which makes 1336 characters.
      QByteArray text(base64EncodedLength(length), Qt::Uninitialized);
      // The writer returns the end of its output, which must be the end of the buffer whatever the
      // number of spans.
      EXPECT_EQ(writeBase64InSpans(bytes, text.data(), spans), text.data() + text.size());
      EXPECT_EQ(text, bytes.toBase64()) << length << " in " << spans;
    }
  }
  // 4,200,000 bytes, slightly more than the 4 MiB (4,194,304) from which spans are used.
  const QByteArray large = sampleRun.repeated(4200);  // past the size encoded in spans
  EXPECT_EQ(dataUrlFromBytes(large, "image/jpeg"), "data:image/jpeg;base64," + large.toBase64());
}

// The span count a thread confined to the first `count` of this process's processors chooses for `bytes`.
unsigned base64SpansConfinedTo(std::size_t count, qsizetype bytes) {
  cpu_set_t own;
  CPU_ZERO(&own);
  // Zero stands for a failed system call. No row expects it, so the comparison reports the
  // failure.
  if (sched_getaffinity(0, sizeof own, &own) != 0) return 0;
  cpu_set_t first;
  CPU_ZERO(&first);
  std::size_t taken = 0;
  // Picks from the processors this process may use, which need not start at 0: with 2, 3 and 5
  // allowed and a count of 2, it takes 2 and 3.
  for (int processor = 0; processor < CPU_SETSIZE && taken < count; ++processor) {
    if (!CPU_ISSET(processor, &own)) continue;
    CPU_SET(processor, &first);
    ++taken;
  }
  unsigned spans = 0;
  // The confinement is set on a thread of its own and ends with it, so the test's thread keeps its
  // processors. The result is read after join(), when the thread can no longer write it.
  std::thread confined([&] {
    if (pthread_setaffinity_np(pthread_self(), sizeof first, &first) == 0) spans = base64Spans(bytes);
  });
  confined.join();
  return spans;
}

// A process confined to some processors (taskset, a cpuset, a container's limits) encodes with as many
// threads as those processors give, not as the whole machine's.
TEST(AiImageDataUrlTest, LargeImagesAreEncodedByHalfTheProcessorsTheProcessMayRunOn) {
  constexpr qsizetype kLarge = qsizetype{4} << 20;
  struct Case {
    std::size_t processors;
    qsizetype bytes;
    unsigned spans;
  };
  // Half the processors, but at least one: 1 gives 1, 4 gives 2 and 6 gives 3. The last row is one
  // byte below the limit and stays with a single span despite 6 processors.
  const Case cases[] = {{1, kLarge, 1}, {2, kLarge, 1}, {4, kLarge, 2}, {6, kLarge, 3}, {6, kLarge - 1, 1}};
  cpu_set_t own;
  CPU_ZERO(&own);
  ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
  for (const Case& c : cases) {
    // A machine with fewer processors cannot show this row, so it is passed over without a
    // failure.
    if (c.processors > static_cast<std::size_t>(CPU_COUNT(&own))) continue;
    SCOPED_TRACE(testing::Message() << c.processors << " processors, " << c.bytes << " bytes");
    EXPECT_EQ(base64SpansConfinedTo(c.processors, c.bytes), c.spans);
  }
}

TEST(AiImageDataUrlTest, LargeImagesAreEncodedOnTheWorkerAndSmallOnesInline) {
  QThreadPool pool;
  pool.setMaxThreadCount(1);
  QSemaphore release;
  // The worker is busy until released: an encoding queued behind it cannot finish before.
  QFuture<void> blocker = QtConcurrent::run(&pool, [&release] { release.acquire(); });

  auto small = std::make_shared<test_support::TaskOutcome<QByteArray>>();
  test_support::watchTask(dataUrlFromBytesAsync(QByteArray(200000, 'a'), "image/jpeg", &pool), small);
  // Done without pumping events or freeing the worker, so the encoding ran inside the call.
  EXPECT_TRUE(small->done());
  EXPECT_EQ(*small->value, dataUrlFromBytes(QByteArray(200000, 'a'), "image/jpeg"));

  auto large = std::make_shared<test_support::TaskOutcome<QByteArray>>();
  test_support::watchTask(dataUrlFromBytesAsync(QByteArray(300000, 'b'), "image/jpeg", &pool), large);
  // Still open, because the pool's only thread is held by the blocker; an inline encoding would be
  // done by now.
  EXPECT_FALSE(large->done());
  release.release();
  ASSERT_TRUE(pumpUntil([&] { return large->done(); }));
  EXPECT_EQ(*large->value, "data:image/jpeg;base64," + QByteArray(300000, 'b').toBase64());
  // The blocker refers to the local semaphore, so it has to end before that goes out of scope.
  blocker.waitForFinished();
}

QByteArray aiImageRandomBytes(qsizetype length, unsigned seed) {
  QByteArray bytes(length, Qt::Uninitialized);
  // A fixed seed gives the same bytes on each run, so a mismatch can be repeated.
  std::mt19937 random(seed);
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

TEST(AiImageDataUrlTest, Base64MatchesQtOnEdgeLengthsAndRandomContent) {
  // 262143 is divisible by three, so the three large lengths leave the remainders 0, 1 and 2.
  for (const qsizetype length : {0, 1, 2, 3, 4, 5, 262143, 262144, 262145}) {
    for (const unsigned seed : {1u, 2u}) {
      const QByteArray bytes = aiImageRandomBytes(length, seed);
      // Filled with #, which Base64 does not use, so a position the writer skips shows up in the
      // comparison.
      QByteArray text(base64EncodedLength(length), '#');
      EXPECT_EQ(writeBase64(bytes, text.data()), text.data() + text.size()) << length;
      EXPECT_EQ(text, bytes.toBase64()) << length << " seed " << seed;
      EXPECT_EQ(dataUrlFromBytes(bytes, "image/jpeg"), "data:image/jpeg;base64," + bytes.toBase64()) << length;
    }
  }
}

struct AiImageChatBodyCase {
  const char* name;
  QString prompt;
  QList<QByteArray> references;
  // Unset and blank mean the same here and in aspectRatio: the option is left out of the body.
  std::optional<QString> imageSize;
  std::optional<QString> aspectRatio;
};

// The body as a JSON document of the request would hold it.
QJsonObject aiImageExpectedChatBody(const AiInpaintRequest& r) {
  QJsonArray content{QJsonObject{{"type", "text"}, {"text", r.prompt}}};
  const auto image = [](const QByteArray& bytes, const char* type) {
    return QJsonObject{{"type", "image_url"}, {"image_url", QJsonObject{{"url", QString::fromLatin1(dataUrlFromBytes(bytes, type))}}}};
  };
  content.append(image(r.patch, "image/jpeg"));
  content.append(image(r.mask, "image/png"));
  // The reference's own content type is ignored on purpose of the comparison: image/jpeg is
  // expected for each.
  for (const AiInpaintReferenceInput& reference : r.references) content.append(image(reference.bytes, "image/jpeg"));
  QJsonObject body{{"model", aiImageModelPresetModelId(r.config.preset)},
                   {"messages", QJsonArray{QJsonObject{{"role", "user"}, {"content", content}}}}};
  QJsonObject imageConfig;
  // value_or makes an unset option look blank, so the optional is dereferenced only when it holds
  // something.
  if (!r.imageSize.value_or("").trimmed().isEmpty()) imageConfig["imageSize"] = r.imageSize->trimmed();
  if (!r.aspectRatio.value_or("").trimmed().isEmpty()) imageConfig["aspectRatio"] = r.aspectRatio->trimmed();
  // Without either option both modalities and generationConfig are absent, not merely empty.
  if (!imageConfig.isEmpty()) {
    body["modalities"] = QJsonArray{"image", "text"};
    body["generationConfig"] = QJsonObject{{"responseModalities", QJsonArray{"IMAGE", "TEXT"}}, {"imageConfig", imageConfig}};
  }
  return body;
}

TEST(AiImageChatBodyTest, BodyBytesMeanTheRequestsDocument) {
  // The escapes prompt contains quotes, control characters and text that looks like an image's url
  // member. It must come back as prompt text and not be taken for a place where an image belongs.
  const QList<AiImageChatBodyCase> cases{
      {"plain", "把天空换成蓝色", {}, std::nullopt, std::nullopt},
      {"escapes", "say \"hi\"\\ \n\t\x01 \"url\":\"\" {\"url\":\"\"} 图2", {}, std::nullopt, " 16:9 "},
      {"references and sizes", "p", {QByteArray("r"), aiImageRandomBytes(1000, 5)}, "2K", "4:3"},
      {"empty prompt", "", {QByteArray()}, "  ", std::nullopt},
  };
  for (const AiImageChatBodyCase& c : cases) {
    AiInpaintRequest r;
    r.config = {"http://localhost/v1", "k", AiImageModelPreset::nanoBanana};
    r.patch = aiImageRandomBytes(3001, 3);
    r.mask = aiImageRandomBytes(200, 4);
    r.prompt = c.prompt;
    // Given as image/webp although the expected document says image/jpeg, so passing the type
    // through would fail.
    for (const QByteArray& bytes : c.references) r.references.append({bytes, "image/webp"});
    r.imageSize = c.imageSize;
    r.aspectRatio = c.aspectRatio;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(openAiChatRequestBody(r), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << c.name << ": " << error.errorString().toStdString();
    // Parsed documents are compared, not bytes, so the order of members and the way characters are
    // escaped may differ.
    EXPECT_EQ(document.object(), aiImageExpectedChatBody(r)) << c.name;
  }
}

TEST(AiImageChatBodyTest, BodiesWithALargeImageAreBuiltOnTheWorkerAndSmallOnesInline) {
  QThreadPool pool;
  pool.setMaxThreadCount(1);
  QSemaphore release;
  QFuture<void> blocker = QtConcurrent::run(&pool, [&release] { release.acquire(); });
  AiInpaintRequest r;
  r.config = {"http://localhost/v1", "k", AiImageModelPreset::nanoBanana};
  r.patch = QByteArray(200000, 'a');
  // One byte below the limit. Together with the patch the images are well above it, so the inline
  // result below shows that each image is measured by itself and not the sum.
  r.references = {{QByteArray(kAiImageBackgroundEncodingBytes - 1, 'c'), "image/jpeg"}};

  auto small = std::make_shared<test_support::TaskOutcome<QByteArray>>();
  test_support::watchTask(openAiChatRequestBodyAsync(r, &pool), small);
  EXPECT_TRUE(small->done());
  EXPECT_EQ(*small->value, openAiChatRequestBody(r));

  // Exactly at the limit, which is enough to move the whole body to the worker.
  r.references.append({QByteArray(kAiImageBackgroundEncodingBytes, 'd'), "image/jpeg"});
  auto large = std::make_shared<test_support::TaskOutcome<QByteArray>>();
  test_support::watchTask(openAiChatRequestBodyAsync(r, &pool), large);
  // The blocker still holds the pool's single thread, so a body built there cannot be finished
  // yet.
  EXPECT_FALSE(large->done());
  release.release();
  ASSERT_TRUE(pumpUntil([&] { return large->done(); }));
  EXPECT_EQ(*large->value, openAiChatRequestBody(r));
  // As above, the semaphore must outlive the blocker that waits on it.
  blocker.waitForFinished();
}

}  // namespace

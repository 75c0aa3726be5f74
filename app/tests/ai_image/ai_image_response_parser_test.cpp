// Finding the image in the services' answers, and reading its type and size from its first bytes.
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "ai_image/ai_image_test_bytes.h"
#include "service/ai_image/ai_image_response_parser.h"

namespace {

using ai_image_test::jpegHead;
using ai_image_test::pngHead;

// Text that does not parse, or whose root is not an object, comes out as an empty object with no
// error. A typo in a literal below would therefore reach the parser as {}.
QJsonValue json(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

const QByteArray kImageBytes = pngHead(3, 2);

TEST(AiImageParserTest, ImagesAnswerWithLineBrokenBase64Decodes) {
  QString b64 = QString::fromLatin1(kImageBytes.toBase64());
  // The later position goes in first, so that 4 still counts from the untouched text. "\\n" is a
  // backslash and an n here; reading the JSON turns it into a real line break inside the base64.
  b64.insert(8, "\\n");
  b64.insert(4, "\\r\\n ");
  EXPECT_EQ(parseAiImageResponse(json(R"({"data": [{"b64_json": ")" + b64 + R"("}]})")), kImageBytes);
}

TEST(AiImageParserTest, ChatTextWithAMarkdownDataUrlYieldsThePng) {
  // The closing bracket has to end the base64: " done" is made of letters that base64 also uses,
  // so reading on would spoil the bytes.
  const QString content = "Here you go: ![edit](data:image/png;base64," + QString::fromLatin1(kImageBytes.toBase64()) + ") done";
  const QJsonObject answer{{"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"content", content}}}}}}};
  EXPECT_EQ(parseAiImageResponse(QJsonValue(answer)), kImageBytes);
  // The same answer as text that is no JSON.
  EXPECT_EQ(parseAiImageResponse(QString("not json " + content)), kImageBytes);
}

TEST(AiImageParserTest, ChatPartsSkipWebAddressesAndGoOn) {
  const QString dataUrl = "data:image/png;base64," + QString::fromLatin1(kImageBytes.toBase64());
  // The usable image stands last on purpose. A parser that gave up at the first image_url part,
  // which holds only a web address, would return nothing.
  const QJsonArray parts{QJsonObject{{"type", "text"}, {"text", "hi"}},
                         QJsonObject{{"type", "image_url"}, {"image_url", QJsonObject{{"url", "https://cdn/x.png"}}}},
                         QJsonObject{{"type", "image_url"}, {"image_url", QJsonObject{{"url", dataUrl}}}}};
  const QJsonObject answer{{"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"content", parts}}}}}}};
  EXPECT_EQ(parseAiImageResponse(QJsonValue(answer)), kImageBytes);
}

TEST(AiImageParserTest, GenerateContentReadsInlineDataInEitherSpellingAndTextParts) {
  const QString b64 = QString::fromLatin1(kImageBytes.toBase64());
  // The first case also puts a text part without an image ahead of the data, the second leaves out
  // the mime type, and the third carries the image as a data URL inside plain text.
  const QString cases[] = {
      R"({"candidates": [{"content": {"parts": [{"text": "x"}, {"inline_data": {"mime_type": "image/png", "data": ")" + b64 + R"("}}]}}]})",
      R"({"candidates": [{"content": {"parts": [{"inlineData": {"data": ")" + b64 + R"("}}]}}]})",
      R"({"candidates": [{"content": {"parts": [{"text": "data:image/png;base64,)" + b64 + R"("}]}}]})"};
  for (const QString& c : cases) EXPECT_EQ(parseAiImageResponse(json(c)), kImageBytes) << c.toStdString();
}

TEST(AiImageParserTest, AnswersWithoutAnImageGiveNone) {
  // None means that no image was found, which is not an error. Broken base64 inside a data URL
  // belongs here too ("@@@" in an image_url), while the same damage in a field meant for bare
  // base64 throws, as the next test shows.
  const AiImageResponseBody cases[] = {std::monostate{},
                                       QString(),
                                       QJsonValue(QJsonArray{1}),
                                       json(R"({"choices": []})"),
                                       json(R"({"data": [{"url": "https://x"}]})"),
                                       json(R"({"choices": [{"message": {"content": [{"type": "image_url", "image_url": {"url": "data:image/png;base64,@@@"}}]}}]})"),
                                       QString("short text without image")};
  for (const AiImageResponseBody& body : cases) EXPECT_EQ(parseAiImageResponse(body), std::nullopt);
  // A body that is already bytes comes back unchanged, without a look at whether it is an image:
  // the three letters "raw" pass.
  EXPECT_EQ(parseAiImageResponse(QByteArray("raw")), QByteArray("raw"));
}

TEST(AiImageParserTest, MalformedBase64WhereAnImageWasPromisedFails) {
  // None of these characters belongs to the base64 alphabet. A decoder that skipped them would
  // hand on empty bytes as if they were an image, so the parser has to throw instead.
  const QString cases[] = {R"({"data": [{"b64_json": "@@@@"}]})",
                           R"({"candidates": [{"content": {"parts": [{"inlineData": {"data": "!!"}}]}}]})",
                           R"({"choices": [{"message": {"content": [{"type": "image", "source": {"data": "%%%"}}]}}]})"};
  for (const QString& c : cases) EXPECT_THROW(parseAiImageResponse(json(c)), AiImageBase64Error) << c.toStdString();
  // The data URL function reports failure as nullopt and does not throw. The first input has a
  // good prefix and bad data; the second has decodable data, AAAA, but lacks "data:".
  EXPECT_EQ(parseAiImageFromDataUrl("data:image/png;base64,@@"), std::nullopt);
  EXPECT_EQ(parseAiImageFromDataUrl("image/png;base64,AAAA"), std::nullopt);
}

TEST(AiImageParserTest, FileExtensionsFromTheFirstBytes) {
  // Lengths are given where the bytes contain zeros, since QByteArray would otherwise stop at the
  // first one and keep 2 of the 5 JPEG bytes. "jpg" is also the answer for unrecognised data: a
  // PNG signature cut to 7 of its 8 bytes, a RIFF file whose bytes 8 to 11 say WAVE instead of
  // WEBP, and a GIF.
  const struct {
    QByteArray bytes;
    const char* extension;
  } cases[] = {{QByteArray("\xFF\xD8\x00\x00\x00", 5), "jpg"},
               {kImageBytes, "png"},
               {QByteArray("\x89PNG\r\n\x1A", 7), "jpg"},
               {QByteArray("RIFF\x10\x00\x00\x00WEBPVP8 ", 16), "webp"},
               {QByteArray("RIFF\x10\x00\x00\x00WAVE", 12), "jpg"},
               {QByteArray("GIF89a"), "jpg"}};
  for (const auto& c : cases) EXPECT_EQ(aiImageFileExtension(c.bytes), c.extension) << c.bytes.toHex().toStdString();
}

TEST(AiImageParserTest, PixelSizesOfJpegAndPng) {
  using Size = std::optional<std::pair<int, int>>;
  // The first argument of jpegHead is the marker that carries the size. With 0xC4 the same 640 and
  // 480 are present but must not be read as a size. A zero side gives none for both formats, so
  // callers never get a pair such as 0 by 480.
  const struct {
    QByteArray bytes;
    Size size;
  } cases[] = {{jpegHead(0xC0, 640, 480), std::pair{640, 480}},
               {jpegHead(0xC2, 1000, 750), std::pair{1000, 750}},  // progressive
               {jpegHead(0xC4, 640, 480), std::nullopt},           // a table, not a frame: the scan follows
               {jpegHead(0xC0, 640, 480, true), std::nullopt},     // scan before any frame
               {jpegHead(0xC0, 0, 480), std::nullopt},
               {pngHead(1920, 1080), std::pair{1920, 1080}},
               {pngHead(0, 5), std::nullopt},
               {QByteArray("\xFF\xD8", 2), std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(aiImageDimensionsFromBytes(c.bytes), c.size) << c.bytes.toHex().toStdString();
}

}  // namespace

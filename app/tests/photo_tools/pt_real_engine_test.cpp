// The photo tools' controllers on the real engine library: compressed copies read back by Pillow, RAW
// previews extracted from DNG files byte for byte, and PDFs checked by qpdf and measured by poppler.
#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QRegularExpression>
#include <QProcess>
#include <gtest/gtest.h>

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_image_tools_api.h"
#include "bridge_client/engine_lib.h"
#include "support/dng_writer.h"
#include "photo_tools/controller/batch_compress_tool_controller.h"
#include "photo_tools/controller/image_to_pdf_tool_controller.h"
#include "photo_tools/controller/raw_embedded_jpg_tool_controller.h"
#include "photo_tools/controller/pt_file_size_text.h"
#include "photo_tools/service/pt_engine_calls.h"
#include "pt_real_engine_fixture.h"
#include "python_run.h"
#include "run_until_done.h"

namespace test_support {
namespace {

// Runs the compress, RAW preview and PDF controllers against the real engine and judges them
// largely by the files they leave on disk. Each test writes its inputs into the fixture's
// temporary folder, builds the controller on `env()` and the fixture's `api`, sets options and
// waits for the run with `runUntilDone`. Outputs are then read by Qt, Pillow, qpdf or poppler,
// while info bars, telemetry and opened folders come from the recording doubles. Chooser answers
// have to be set before `runExport`, which reads them during the run.
TEST_F(PtRealEngineTest, CompressionWritesBoundedCopiesBesideEachOther) {
  const QString jpeg = writeImage("in/wide.jpeg", {900, 600}, "JPEG");
  const QString png = writeImage("in/tall.png", {300, 700}, "PNG");
  const QString out = subfolder("out");
  BatchCompressToolController tool(env(), ptCompressCall(api));
  // The repeated photo is kept as a third input, so its second copy needs a name of its own.
  tool.addFiles({jpeg, png, jpeg});
  tool.setOutputDir(out);
  tool.setLongEdgeText("400");
  runUntilDone(tool.runBatch());
  EXPECT_EQ(tool.successCount(), 3);
  // The long edge becomes 400: 900×600 gives 600 × 400 / 900 = 266.7, so 267, and 300×700 gives
  // 171. The .jpeg copy is named .jpg, and the repeat gets _1.
  EXPECT_EQ(pillowSizes(out), QStringLiteral("tall.png PNG 171 400\nwide.jpg JPEG 400 267\nwide_1.jpg JPEG 400 267"));
  // The sizes before and after are those of the files on disk.
  qint64 written = 0;
  for (const QFileInfo& file : QDir(out).entryInfoList(QDir::Files)) written += file.size();
  // wide.jpeg counts twice, once for each time it was compressed.
  const qint64 sources = 2 * QFileInfo(jpeg).size() + QFileInfo(png).size();
  EXPECT_EQ(viewUtil.bars.at(0).content, QStringLiteral("完成：成功 3 张，共 %1 → %2")
                                             .arg(ptFileSizeText(std::uint64_t(sources)),
                                                  ptFileSizeText(std::uint64_t(written))));
  EXPECT_EQ(telemetry.named("batch_compress_task_finish").at(0).fields.eventProps,
            (QJsonObject{{"input_count", 3}, {"success_count", 3}, {"fail_count", 0}}));
  EXPECT_EQ(openedFolders, QStringList{out});
}

TEST_F(PtRealEngineTest, JpegAlreadyUnderTheTargetIsCopiedUnchanged) {
  const QString jpeg = writeImage("small.jpg", {64, 48}, "JPEG");
  const QString out = subfolder("out");
  BatchCompressToolController tool(env(), ptCompressCall(api));
  tool.addFiles({jpeg});
  tool.setOutputDir(out);
  tool.setCompressMode(1);
  tool.setTargetSizeText("500");
  runUntilDone(tool.runBatch());
  EXPECT_EQ(tool.successCount(), 1);
  QFile original(jpeg), copy(QDir(out).filePath("small.jpg"));
  ASSERT_TRUE(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
  // Only equal bytes show a plain copy; a re-encoded photo could also count as a success.
  EXPECT_EQ(copy.readAll(), original.readAll());
}

std::vector<uint8_t> jpegBytes(QSize size, QRgb colour) {
  QImage image(size, QImage::Format_RGB888);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A buffer has no file name to take the format from, so it is named here.
  image.save(&buffer, "JPEG", 85);
  return engine::testing::with_exif_segment(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

TEST_F(PtRealEngineTest, RawPreviewsAreExtractedByteForByte) {
  const std::vector<uint8_t> first = jpegBytes({160, 120}, qRgb(200, 30, 30));
  const std::vector<uint8_t> second = jpegBytes({120, 160}, qRgb(30, 200, 30));
  const std::vector<uint8_t> third = jpegBytes({100, 100}, qRgb(30, 30, 200));
  // Three sources in different folders all want the name IMG_1.jpg, one of them with its extension
  // in capitals; their previews differ in size and colour, so the bytes show which source got
  // which number.
  engine::testing::write_dng(subfolder("raw/a").toStdString() + "/IMG_1.DNG", {.preview_jpeg = first});
  engine::testing::write_dng(subfolder("raw/b").toStdString() + "/IMG_1.dng", {.preview_jpeg = second});
  engine::testing::write_dng(subfolder("raw/c").toStdString() + "/IMG_1.dng", {.preview_jpeg = third});
  // Given no preview, and still has to yield a JPEG, expected at 512×384 for 640×480.
  engine::testing::write_dng(subfolder("raw/d").toStdString() + "/bare.dng", {.width = 640, .height = 480});
  engine::testing::write_dng(subfolder("raw/.hidden").toStdString() + "/IMG_2.dng", {.preview_jpeg = first});
  RawEmbeddedJpgToolController tool(env(), ptRawExtractCall(api));
  tool.setRawSourceDir(folder.filePath("raw"));
  runUntilDone(tool.runBatch());
  const QString target = folder.filePath("raw/已提取JPG");
  const auto bytesOf = [&](const char* name) {
    QFile file(QDir(target).filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const QByteArray read = file.readAll();
    return std::vector<uint8_t>(read.begin(), read.end());
  };
  EXPECT_EQ(bytesOf("IMG_1.jpg"), first);
  EXPECT_EQ(bytesOf("IMG_1_2.jpg"), second);
  EXPECT_EQ(bytesOf("IMG_1_3.jpg"), third);
  EXPECT_EQ(QImage(QDir(target).filePath("bare.jpg")).size(), QSize(512, 384));
  // IMG_1 three times and bare make four; a fifth would mean that the .hidden folder was searched.
  EXPECT_EQ(QDir(target).entryList(QDir::Files).size(), 4);
  EXPECT_EQ(tool.successCount(), 4);
  EXPECT_EQ(viewUtil.bars.at(0).content, QStringLiteral("完成：成功 4 个"));
  EXPECT_EQ(openedFolders, QStringList{target});
}

TEST_F(PtRealEngineTest, MergedAndSeparatePdfsHaveTheChosenPages) {
  const QString a = writeImage("a.jpg", {400, 300}, "JPEG");
  const QString b = writeImage("b.png", {200, 500}, "PNG");
  ImageToPdfToolController tool(env(), ptPdfExportCall(api));
  tool.addFiles({a, b});
  pickedSavePath = folder.filePath("merged");
  runUntilDone(tool.runExport());
  const QString merged = folder.filePath("merged.pdf");
  ASSERT_EQ(viewUtil.bars.at(0).content, QStringLiteral("导出完成")) << viewUtil.bars.at(0).content.toStdString();
  runOutsideReader("qpdf", {"--check", merged});
  // With a page range pdfinfo prints a size line per page, "Page 1 size"; without one it prints a
  // single "Page size" line, as matched for A3 below.
  const QString info = runOutsideReader("pdfinfo", {"-f", "1", "-l", "2", merged});
  // 595 × 841 pt is A4 upright, though a.jpg on page 1 is wider than tall: orientation 0 does not
  // follow the image.
  EXPECT_TRUE(info.contains(QRegularExpression("Page +1 size: +595\\.\\d* x 841\\.\\d* pts \\(A4\\)"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Pages: +2"))) << info.toStdString();

  tool.setOrientation(1);
  tool.setPaper(1);
  pickedSavePath = folder.filePath("a3.PDF");
  runUntilDone(tool.runExport());
  const QString a3 = runOutsideReader("pdfinfo", {folder.filePath("a3.PDF")});
  EXPECT_TRUE(a3.contains(QRegularExpression("Page size: +1190\\.\\d* x 841\\.\\d* pts"))) << a3.toStdString();

  // Paper 2 takes the page from the image, one point per pixel, so 400×300 becomes 400 x 300 pts.
  tool.setPaper(2);
  tool.setOrientation(0);
  tool.setMergeExport(false);
  pickedFolder = subfolder("each");
  runUntilDone(tool.runExport());
  for (const auto& [name, size] : {std::pair{"a.pdf", "400 x 300"}, std::pair{"b.pdf", "200 x 500"}}) {
    const QString path = folder.filePath(QStringLiteral("each/") + QString::fromLatin1(name));
    runOutsideReader("qpdf", {"--check", path});
    EXPECT_TRUE(runOutsideReader("pdfinfo", {path}).contains(QString::fromLatin1(size) + QStringLiteral(" pts"))) << name;
  }
  // Rendering shows that the merged file can be drawn, beyond having a valid structure; with two
  // pages the names end in one digit, page-1.png.
  runOutsideReader("pdftoppm", {"-r", "10", "-png", merged, folder.filePath("page")});
  EXPECT_TRUE(QFileInfo::exists(folder.filePath("page-1.png")));
  EXPECT_EQ(telemetry.named("image_to_pdf_task_finish").size(), 3);
}

TEST_F(PtRealEngineTest, UnreadableImageEndsWithExportFailed) {
  const QString good = writeImage("good.jpg", {50, 50}, "JPEG");
  // Passes into the list by its extension, so the failure comes only when the export reads the
  // image.
  const QString bad = touch("bad.jpg", "not a jpeg");
  ImageToPdfToolController tool(env(), ptPdfExportCall(api));
  tool.addFiles({good, bad});
  pickedSavePath = folder.filePath("out.pdf");
  runUntilDone(tool.runExport());
  ASSERT_EQ(viewUtil.bars.size(), 1u);
  EXPECT_EQ(viewUtil.bars[0].title, QStringLiteral("导出失败"));
  // The wording is left open; the text just may not be empty.
  EXPECT_FALSE(viewUtil.bars[0].content.isEmpty());
  EXPECT_EQ(telemetry.named("image_to_pdf_task_finish").at(0).fields.result, 0);
  EXPECT_EQ(tool.files(), (QStringList{good, bad}));
  EXPECT_FALSE(tool.exporting());
}

}  // namespace
}  // namespace test_support

// The images-to-PDF export on the file system: both modes, their progress, their failures and what they
// leave on disk; and bridge function 24 through engine_dispatch.
#include "pdf_export/images_to_pdf_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "bridge/bridge_reader.h"
#include "bridge/codec.h"
#include "bridge/engine_exports.h"
#include "bridge/function_ids.h"
#include "bridge/records/cluster.h"
#include "image/open_image.h"
#include "pdf_export/image_to_pdf_fixtures.h"
#include "pdf_export/pdf_image_page.h"
#include "support/call_buffer.h"
#include "support/jpeg_test_images.h"
#include "support/recording_port.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using bridge::ImageToPdfParams;
using testing::TempFolder;

// The two settings differ only in export_mode: 0 merges the images into one file, 1 writes one
// file per image into a folder.
constexpr ImageToPdfParams kMerged{.paper = 0, .orientation = 0, .margin = 0, .export_mode = 0};
constexpr ImageToPdfParams kSplit{.paper = 0, .orientation = 0, .margin = 0, .export_mode = 1};

struct ProgressCall {
  uint64_t current;
  uint64_t total;
  std::string path;
  bool operator==(const ProgressCall&) const = default;
};

class ImagesToPdfExport : public ::testing::Test {
 protected:
  std::expected<void, EngineError> run(const std::vector<std::string>& paths, const std::string& output,
                                       const ImageToPdfParams& params) {
    // The path is copied into a string, so the recorded call does not depend on how long the view
    // stays valid. Calls are appended across runs, which is why tests that loop over cases clear
    // progress_ first.
    const PdfExportProgressFn record = [this](uint64_t current, uint64_t total, std::string_view path) {
      progress_.push_back({current, total, std::string(path)});
    };
    return export_images_to_pdf(paths, output, params, record, system_pdf_name_probe());
  }

  // The seed varies the noise, so photos can differ in content as well as in name.
  std::string photo(std::string_view name, uint32_t seed = 1) {
    return testing::write_jpeg_photo(input_, name, testing::noise_image(64, 48, seed));
  }

  // The names of the files in the output folder.
  std::set<std::string> output_files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(output_.path())) names.insert(entry.path().filename().string());
    return names;
  }

  static bool is_pdf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The buffer starts as eight zero bytes, so a file shorter than the header compares unequal
    // instead of being read past its end.
    std::string head(8, '\0');
    in.read(head.data(), 8);
    return head == "%PDF-1.4";
  }

  TempFolder input_;
  TempFolder output_;
  std::vector<ProgressCall> progress_;
};

// These checks come before the first image is touched, so neither a progress item nor a file may
// appear. The messages say "no images" and "the output path is not a directory", the latter
// followed by the path.
TEST_F(ImagesToPdfExport, RefusedBeforeAnyProgress) {
  struct Case {
    const char* what;
    std::vector<std::string> paths;
    std::string output;
    ImageToPdfParams params;
    std::string message;
  };
  const std::string image = photo("a.jpg");
  const std::string a_file = input_.write("plain.txt", std::vector<uint8_t>{'x'});
  for (const Case& c : {
           // The image list is empty in both modes while the output is usable, so the refusal can
           // only be about the images.
           Case{"no images, merged", {}, (output_.path() / "out.pdf").string(), kMerged, "没有图片"},
           Case{"no images, split", {}, output_.path().string(), kSplit, "没有图片"},
           Case{"split into a file", {image}, a_file, kSplit, "输出路径不是目录: " + a_file},
           Case{"split into nothing", {image}, "/no/such/folder", kSplit, "输出路径不是目录: /no/such/folder"},
       }) {
    progress_.clear();
    const auto result = run(c.paths, c.output, c.params);
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error().message, c.message) << c.what;
    EXPECT_TRUE(progress_.empty()) << c.what;
  }
  EXPECT_TRUE(output_files().empty());
}

TEST_F(ImagesToPdfExport, MergedWritesOneFileAfterOneProgressItemPerImage) {
  // JPEG and PNG are mixed, so one document has to take both formats.
  const std::vector<std::string> paths{photo("a.jpg", 1), photo("b.jpg", 2),
                                       testing::write_png_photo(input_, "c.png", testing::noise_image(30, 40, 3))};
  const std::string output = (output_.path() / "all.pdf").string();
  ASSERT_TRUE(run(paths, output, kMerged));
  // The count starts at 1 and each item carries the path of its own image, so the last item reads
  // 3 of 3.
  EXPECT_EQ(progress_, (std::vector<ProgressCall>{{1, 3, paths[0]}, {2, 3, paths[1]}, {3, 3, paths[2]}}));
  EXPECT_EQ(output_files(), (std::set<std::string>{"all.pdf"}));
  EXPECT_TRUE(is_pdf(output));
}

TEST_F(ImagesToPdfExport, MergedReplacesAnExistingFile) {
  // The old file is made larger than the new PDF. Writing over it without cutting it off would
  // leave 100000 bytes with a valid header, which is_pdf alone would accept; the size check
  // catches that.
  const std::string output = output_.write("all.pdf", std::vector<uint8_t>(100000, 'x'));
  ASSERT_TRUE(run({photo("a.jpg")}, output, kMerged));
  EXPECT_TRUE(is_pdf(output));
  EXPECT_LT(fs::file_size(output), 100000u);
}

TEST_F(ImagesToPdfExport, MergedStopsAtAnUnreadableImageAndWritesNothing) {
  struct Case {
    const char* what;
    std::string third;
  };
  for (const Case& c : {
           Case{"missing file", (input_.path() / "missing.jpg").string()},
           Case{"not an image", input_.write("bad.jpg", std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', 'n'})},
       }) {
    progress_.clear();
    // The bad image is third of four, so there are images before it that succeed and one after it
    // that must not be reached.
    const std::vector<std::string> paths{photo("a.jpg"), photo("b.jpg"), c.third, photo("d.jpg")};
    const auto result = run(paths, (output_.path() / "all.pdf").string(), kMerged);
    ASSERT_FALSE(result) << c.what;
    // The message is the word for "open" followed by the path, so the user can tell which image
    // failed.
    EXPECT_EQ(result.error().message, "打开 " + c.third) << c.what;
    // The decoder's own error follows as the cause.
    const auto direct = open_image(c.third);
    // Opening the same file directly supplies the expected cause, so the test need not repeat the
    // decoder's wording.
    ASSERT_FALSE(direct) << c.what;
    ASSERT_FALSE(result.error().causes.empty()) << c.what;
    EXPECT_EQ(result.error().causes.front(), direct.error().message) << c.what;
    // An item is reported before its image is opened, so the failing third image is counted and
    // the fourth is not.
    EXPECT_EQ(progress_.size(), 3u) << c.what;
    EXPECT_TRUE(output_files().empty()) << c.what;
  }
}

TEST_F(ImagesToPdfExport, SplitNamesEachFileAfterItsImageAndSkipsTakenNames) {
  // A second folder is needed for two images that are both called a.jpg; one becomes a.pdf and the
  // other a_1.pdf.
  TempFolder other_input;
  const std::string first = photo("a.jpg", 1);
  const std::string second = testing::write_jpeg_photo(other_input, "a.jpg", testing::noise_image(64, 48, 2));
  // A name that is only a dot and letters has no extension in std::filesystem, so the whole name
  // is the stem and the result is .png.pdf.
  const std::string hidden = testing::write_png_photo(input_, ".png", testing::noise_image(20, 20, 3));
  const std::string taken_name = photo("kept.jpg", 4);
  // This file exists before the export, so kept.jpg has to move on to kept_1.pdf. The names
  // already on disk count as taken, not just those written in this run.
  output_.write("kept.pdf", std::vector<uint8_t>{'k', 'e', 'e', 'p'});

  ASSERT_TRUE(run({first, second, hidden, taken_name}, output_.path().string(), kSplit));
  EXPECT_EQ(output_files(), (std::set<std::string>{"a.pdf", "a_1.pdf", ".png.pdf", "kept.pdf", "kept_1.pdf"}));
  for (const char* name : {"a.pdf", "a_1.pdf", ".png.pdf", "kept_1.pdf"}) EXPECT_TRUE(is_pdf(output_.path() / name));
  // The file that was there stays as it was.
  std::ifstream kept(output_.path() / "kept.pdf");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
  EXPECT_EQ(progress_.size(), 4u);
}

TEST_F(ImagesToPdfExport, SplitIntoTheImagesOwnFolderNeverOverwritesTheImage) {
  // The PNG bears the name scan.pdf, so the natural output name in the same folder is the source
  // image itself.
  const std::string image = testing::write_png_photo(input_, "scan.pdf", testing::noise_image(20, 20, 5));
  // The trailing slash checks that a folder path written that way is accepted too.
  ASSERT_TRUE(run({image}, input_.path().string() + "/", kSplit));
  EXPECT_TRUE(fs::exists(input_.path() / "scan_1.pdf"));
  std::ifstream source(image, std::ios::binary);
  // A PNG signature begins with 0x89 and a PDF with '%', so one byte tells whether the source
  // survived.
  EXPECT_EQ(source.get(), 0x89);  // still the PNG
}

// Split mode writes each file as it goes. The first PDF therefore stays when the second image is
// missing, whereas merged mode leaves nothing. The third image is not reached, so two progress
// items are recorded.
TEST_F(ImagesToPdfExport, SplitKeepsTheFilesWrittenBeforeAFailure) {
  const std::vector<std::string> paths{photo("a.jpg"), (input_.path() / "gone.jpg").string(), photo("c.jpg")};
  const auto result = run(paths, output_.path().string(), kSplit);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "打开 " + paths[1]);
  EXPECT_EQ(output_files(), (std::set<std::string>{"a.pdf"}));
  EXPECT_EQ(progress_.size(), 2u);
}

TEST_F(ImagesToPdfExport, SplitFollowsALinkToTheOutputFolder) {
  // The link lies in the input folder, so the listing of the output folder shows only what the
  // export wrote through it.
  const fs::path link = input_.path() / "out_link";
  fs::create_directory_symlink(output_.path(), link);
  ASSERT_TRUE(run({photo("a.jpg")}, link.string(), kSplit));
  EXPECT_EQ(output_files(), (std::set<std::string>{"a.pdf"}));
}

// When the file cannot be created, the message is the word for "create" with the path, and the
// system error is the cause. When a write fails later, the system error is the message itself and
// there are no causes.
TEST_F(ImagesToPdfExport, SaveFailuresCarryThePathOrTheSystemError) {
  struct Case {
    const char* what;
    std::string output;
    std::string message;
    std::vector<std::string> causes;
  };
  for (const Case& c : {
           Case{"folder missing", "/no/such/folder/out.pdf", "创建 /no/such/folder/out.pdf",
                {"No such file or directory (os error 2)"}},
           Case{"output is a folder", output_.path().string(), "创建 " + output_.path().string(),
                {"Is a directory (os error 21)"}},
           Case{"device full while writing", "/dev/full", "No space left on device (os error 28)", {}},
       }) {
    const auto result = run({photo("a.jpg")}, c.output, kMerged);
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error().message, c.message) << c.what;
    EXPECT_EQ(result.error().causes, c.causes) << c.what;
  }
}

// The message says that the image size is invalid. The refusal must come before the image is
// added, so the document still holds no image afterwards.
TEST_F(ImagesToPdfExport, ZeroSizedImageIsRefusedByThePageBuilder) {
  PdfDocument document = new_pdf_document("page.pdf");
  DecodedImage empty{.width = 0, .height = 10, .layout = PixelLayout::RGB8, .pixels = std::vector<uint8_t>{}};
  const auto page = build_pdf_image_page(document, std::move(empty), kMerged);
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error().message, "图片尺寸无效");
  EXPECT_TRUE(document.images().empty());
}

TEST_F(ImagesToPdfExport, PageOfALongImageCarriesTheReducedImageAndItsScale) {
  PdfDocument document = new_pdf_document("page.pdf");
  auto image = allocate_decoded_image(4200, 30, PixelLayout::RGB8).value();
  // These choices give a landscape page of 420 × 297 mm with the narrow margin, as the page size
  // and the drawing position below confirm.
  const ImageToPdfParams params{.paper = 1, .orientation = 1, .margin = 1, .export_mode = 0};
  const auto page = build_pdf_image_page(document, std::move(image), params);
  ASSERT_TRUE(page) << page.error().text();
  EXPECT_EQ(page->width_mm, 420.0f);
  EXPECT_EQ(page->height_mm, 297.0f);
  ASSERT_EQ(document.images().size(), 1u);
  // The drawing refers to its image by index in the document, so the first image added is 0.
  EXPECT_EQ(page->drawing.image, 0u);
  const PdfImageResource& added = document.images()[0];
  // The target 4096 × 29 (30 × 4096 / 4200 = 29.26), fitted with the aspect kept: 4200 × 29 / 30 = 4060.
  EXPECT_EQ(added.width, 4060u);
  EXPECT_EQ(added.height, 29u);
  // Drawn across the printable width: 420 mm less two narrow margins.
  const double printable_width = 420 * 72 / 25.4 - 2 * 22.67716535433071;
  // The scale belongs to the reduced width of 4060. Computed from the original 4200 pixels, it
  // would leave the image short of the right margin.
  EXPECT_NEAR(added.width * page->drawing.scale, printable_width, 1e-6);
  EXPECT_NEAR(page->drawing.x, 22.67716535433071, 1e-6);
  EXPECT_EQ(added.stored.colour, PdfColourSpace::Grey);  // black is grey
}

// Through the bridge: the call's reply, the stream's items and its close.
class ImagesToPdfBridge : public ImagesToPdfExport {
 protected:
  // The first byte of each reply or stream message is its status. An item puts its encoded fields
  // after it, a failure its text, and the close is the status byte alone.
  static constexpr uint8_t kSuccess = 0;
  static constexpr uint8_t kFailure = 1;
  static constexpr uint8_t kStreamClosed = 2;

  // The recording port has to be in place before a test dispatches, since the replies and stream
  // messages are read back from it.
  void SetUp() override { testing::RecordingPort::instance().install(); }

  // Dispatches id 24 and returns the reply and every message of the stream, its close last.
  std::pair<testing::Bytes, std::vector<testing::Received>> call(const std::vector<std::string>& paths,
                                                                  const std::string& output,
                                                                  const ImageToPdfParams& params,
                                                                  size_t stream_messages) {
    auto& recorder = testing::RecordingPort::instance();
    // The reply and the stream use separate ports, so the tests check the order within the stream
    // but not between the stream and the reply.
    const int64_t port = recorder.new_port();
    const int64_t stream = recorder.new_port();
    const testing::CallBuffer buffer =
        testing::call_buffer(testing::encode_arguments(paths, output, params, bridge::StreamPort{stream}));
    engine_dispatch(bridge::to_int(bridge::FunctionId::export_images_to_pdf_with_progress), port, buffer.data,
                    buffer.alloc_len, buffer.data_len);
    testing::Bytes reply = recorder.wait_for(port, 1).at(0).bytes;
    // The expected count includes the close: two images need 3 messages, and a call refused at
    // once needs 1.
    return {std::move(reply), recorder.wait_for(stream, stream_messages)};
  }

  static bridge::ClusterProgress item_of(const testing::Bytes& message) {
    EXPECT_EQ(message.at(0), kSuccess);
    // The status byte is skipped before decoding, as the record's fields begin right after it.
    bridge::BridgeReader reader(std::span<const uint8_t>(message).subspan(1), bridge::Direction::engine_to_app);
    return bridge::read<bridge::ClusterProgress>(reader);
  }
};

TEST_F(ImagesToPdfBridge, StreamsOneItemPerImageThenCloses) {
  const std::vector<std::string> paths{photo("a.jpg", 1), photo("b.jpg", 2)};
  const std::string output = (output_.path() / "all.pdf").string();
  const auto [reply, stream] = call(paths, output, kMerged, 3);
  // The export returns no value, so a successful reply is the status byte and nothing else.
  EXPECT_EQ(reply, testing::Bytes{kSuccess});
  // The size is asserted first because the lines below index into the stream.
  ASSERT_EQ(stream.size(), 3u);
  // The fraction is current / total, so the first of two images gives 0.5. The text says
  // "exporting 1/2" and ends with the path.
  EXPECT_EQ(item_of(stream[0].bytes),
            (bridge::ClusterProgress{"image_to_pdf", 1, 2, 0.5, "正在导出 1/2 " + paths[0]}));
  EXPECT_EQ(item_of(stream[1].bytes),
            (bridge::ClusterProgress{"image_to_pdf", 2, 2, 1.0, "正在导出 2/2 " + paths[1]}));
  EXPECT_EQ(stream[2].bytes, testing::Bytes{kStreamClosed});
  EXPECT_TRUE(is_pdf(output));
}

TEST_F(ImagesToPdfBridge, FailureRepliesWithTheTextAndClosesTheStream) {
  // An empty list fails before any progress, so the close is the one message expected. The stream
  // must be closed on failure as well, or a listener would wait for its end.
  const auto [reply, stream] = call({}, (output_.path() / "all.pdf").string(), kMerged, 1);
  EXPECT_EQ(reply.at(0), kFailure);
  EXPECT_EQ(testing::text_of(reply), "没有图片");
  EXPECT_EQ(stream.at(0).bytes, testing::Bytes{kStreamClosed});
}

}  // namespace
}  // namespace engine

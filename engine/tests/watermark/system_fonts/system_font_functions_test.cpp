// The installed-font bridge functions: weight snapping, trimming, the once-built registry, a real
// Fontconfig scan of a folder, and both functions through the bridge.
#include "watermark/system_fonts/system_font_functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "bridge/function_ids.h"
#include "image/file_bytes.h"
#include "support/bridge_call.h"
#include "support/image_fixtures.h"
#include "watermark/system_fonts/fontconfig_scan.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Follows a font request from family name and weight to the bytes of a file. A SystemFontRegistry
// is given a scan function, runs it when fonts are first needed and keeps the result, which
// load_font_bytes and list_font_families share. The fixture passes in a scan that counts its runs
// and writes files containing their own names, so the bytes returned tell which face was chosen.
// The later tests use real Noto collections, and need them installed under kNotoFolder.
Bytes bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

TEST(SnapFontWeight, ClampsAndRoundsToTheHundredHalfUp) {
  // Halves go up: 149 gives 100 but 150 gives 200. UINT32_MAX is there because adding 50 to it in
  // 32 bits would wrap to 49 and come out as 100 instead of 900.
  const struct {
    uint32_t weight;
    uint16_t expected;
  } cases[] = {
      {0, 100},   {50, 100},  {149, 100}, {150, 200}, {449, 400}, {450, 500},
      {700, 700}, {899, 900}, {1000, 900}, {UINT32_MAX, 900},
  };
  for (const auto& c : cases) EXPECT_EQ(snap_font_weight(c.weight), c.expected) << c.weight;
}

class FontRegistryTest : public ::testing::Test {
 protected:
  FontRegistryTest()
      : registry_([this] {
          // Runs when the registry first needs its faces, not in the constructor, so until then
          // the count is 0 and the two files are unwritten. "gone.otf" is never written, which
          // gives a face that matches but cannot be read.
          ++scans_;
          return std::vector<FontFace>{face("Test Sans", 400, file("regular")), face("Test Sans", 700, file("bold")),
                                       face("Gone Sans", 400, (folder_.path() / "gone.otf").string())};
        }) {}

  static FontFace face(const std::string& family, uint16_t weight, const std::string& path) {
    FontFace f;
    f.families = {family};
    f.weight = weight;
    f.path = path;
    return f;
  }
  std::string file(const std::string& name) const { return folder_.write(name, bytes_of(name)); }

  testing::TempFolder folder_;
  int scans_ = 0;
  // Declared last, so it is destroyed before the folder and the counter that its scan function
  // reaches through this.
  SystemFontRegistry registry_;
};

TEST_F(FontRegistryTest, LoadsTheFileOfTheBestFaceForTheSnappedWeight) {
  // The ideographic and no-break spaces take several bytes in UTF-8, so trimming has to recognise
  // whole characters, not just ASCII blanks.
  const struct {
    std::string family;
    uint32_t weight;
    std::optional<Bytes> expected;
  } cases[] = {
      {"Test Sans", 400, bytes_of("regular")},
      {"Test Sans", 0, bytes_of("regular")},      // 100: nothing lighter, the next heavier
      {"Test Sans", 449, bytes_of("regular")},    // 400
      {"Test Sans", 450, bytes_of("regular")},    // 500: no 500, then lighter
      {"Test Sans", 600, bytes_of("bold")},       // heavier first
      {"Test Sans", 1000, bytes_of("bold")},      // 900: nothing heavier, the next lighter
      {"  Test Sans\t", 700, bytes_of("bold")},   // white space around the name is trimmed
      {"\u3000Test Sans\u00A0", 400, bytes_of("regular")},
      {"Other Sans", 400, std::nullopt},
      {"Gone Sans", 400, std::nullopt},           // the file cannot be read
  };
  for (const auto& c : cases) {
    EXPECT_EQ(load_font_bytes(registry_, c.family, c.weight), c.expected) << c.family << " " << c.weight;
  }
  // All ten lookups, the failed ones included, share one scan.
  EXPECT_EQ(scans_, 1);
}

TEST_F(FontRegistryTest, ABlankNameAnswersNothingWithoutScanning) {
  for (const std::string& blank : {std::string(), std::string("   "), std::string("\u3000 \n")}) {
    EXPECT_EQ(load_font_bytes(registry_, blank, 400), std::nullopt);
  }
  // Has to be checked before the listing below, which does trigger the scan.
  EXPECT_EQ(scans_, 0);
  // "Gone Sans" is listed although its file is missing, since listing opens no files.
  EXPECT_EQ(list_font_families(registry_), (std::vector<std::string>{"Gone Sans", "Test Sans"}));
  EXPECT_EQ(scans_, 1);
}

// The Noto CJK collections of fonts-noto-cjk, each holding the SC, TC, HK, JP and KR families.
constexpr char kNotoFolder[] = "/usr/share/fonts/opentype/noto";
const std::string kSansRegular = std::string(kNotoFolder) + "/NotoSansCJK-Regular.ttc";
const std::string kSansBold = std::string(kNotoFolder) + "/NotoSansCJK-Bold.ttc";
const std::string kSerifRegular = std::string(kNotoFolder) + "/NotoSerifCJK-Regular.ttc";

// value() throws when the file cannot be read, so a missing font fails the test and is not
// compared as empty.
Bytes file_bytes(const std::string& path) { return read_file_bytes(path).value(); }

TEST(FontconfigFolderScan, FindsTheCollectionFacesOnceBuiltAndNeverRescans) {
  const testing::TempFolder folder;
  // The links make a folder with exactly these two collections, so other installed fonts cannot
  // affect the result.
  fs::create_symlink(kSansRegular, folder.path() / "sans-regular.ttc");
  fs::create_symlink(kSansBold, folder.path() / "sans-bold.ttc");
  SystemFontRegistry registry([&] { return scan_font_folders({folder.path().string()}); });

  const std::vector<std::string> names = list_font_families(registry);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Noto Sans CJK SC"), 1) << "in both files, listed once";
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // adjacent_find sees only neighbouring duplicates, so this proves uniqueness only together with
  // the sort check before it.
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  // The answer is the whole collection file, not the one face cut out of it.
  EXPECT_EQ(load_font_bytes(registry, "Noto Sans CJK SC", 400), std::optional(file_bytes(kSansRegular)));
  EXPECT_EQ(load_font_bytes(registry, "Noto Sans CJK SC", 700), std::optional(file_bytes(kSansBold)));

  // Installed after the first call: unseen until a new registry scans again.
  fs::create_symlink(kSerifRegular, folder.path() / "serif-regular.ttc");
  EXPECT_EQ(list_font_families(registry), names);
  EXPECT_EQ(load_font_bytes(registry, "Noto Serif CJK SC", 400), std::nullopt);
  // A new registry over the same folder stands for a restart: it scans afresh and finds the serif
  // font that the first one still does not know.
  SystemFontRegistry restarted([&] { return scan_font_folders({folder.path().string()}); });
  EXPECT_EQ(load_font_bytes(restarted, "Noto Serif CJK SC", 400), std::optional(file_bytes(kSerifRegular)));
}

TEST(FontconfigFolderScan, RecordsWeightStyleWidthAndFaceIndex) {
  const std::vector<FontFace> faces = scan_font_folders({kNotoFolder});
  const auto sc_regular = std::find_if(faces.begin(), faces.end(), [](const FontFace& f) {
    // Several faces share this path, so the family name has to tell them apart. The path test
    // comes first, so front() is called only on faces of this file.
    return f.path == kSansRegular && f.families.front() == "Noto Sans CJK SC";
  });
  ASSERT_NE(sc_regular, faces.end());
  EXPECT_EQ(sc_regular->weight, 400);
  EXPECT_EQ(sc_regular->style, FontStyle::normal);
  EXPECT_EQ(sc_regular->width, kNormalFontWidth);
  EXPECT_GT(sc_regular->index, 0u) << "the SC face is not the collection's first";
  // best_match settles ties by position, so a fixed order by path and then index keeps its choice
  // the same from scan to scan.
  EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end(), [](const FontFace& a, const FontFace& b) {
    return std::tie(a.path, a.index) < std::tie(b.path, b.index);
  }));
}

TEST(SystemFontBridgeFunctions, AnswerTheInstalledFontsThroughTheBridge) {
  testing::RecordingPort::instance().install();
  const auto names =
      testing::result_of<std::vector<std::string>>(testing::call(bridge::FunctionId::list_system_font_families));
  EXPECT_NE(std::find(names.begin(), names.end(), "Noto Sans CJK SC"), names.end());
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

  // 650 snaps up to 700 and the spaces are trimmed, so both steps are shown to happen behind the
  // bridge as well.
  const auto bold = testing::result_of<std::optional<Bytes>>(
      testing::call(bridge::FunctionId::load_system_font_bytes, std::string(" Noto Sans CJK SC "), uint32_t{650}));
  EXPECT_EQ(bold, std::optional(file_bytes(kSansBold)));
  const auto missing = testing::result_of<std::optional<Bytes>>(
      testing::call(bridge::FunctionId::load_system_font_bytes, std::string("No Such Family"), uint32_t{400}));
  EXPECT_EQ(missing, std::nullopt);
}

}  // namespace
}  // namespace engine

// File names of one-PDF-per-image exports.
#include "pdf_export/pdf_output_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "support/image_fixtures.h"

namespace engine {
namespace {

// A dot splits off an extension only when it is not the name's first character: ".hidden" stays
// whole, while "..a" splits at its second dot and leaves ".". Trailing slashes and "/." are
// skipped before the name is taken. A path that ends in "..", has no name at all or has a name
// that is not UTF-8 falls back to "image", so the stem is never empty in these cases.
TEST(PdfOutputName, StemIsTheFileNameWithoutItsLastExtension) {
  struct Case {
    const char* path;
    const char* stem;
  };
  for (const Case& c : {
           Case{"/in/a.jpg", "a"},
           Case{"/in/a.tar.gz", "a.tar"},
           Case{"/in/.hidden", ".hidden"},
           Case{"/in/.png", ".png"},
           Case{"/in/..a", "."},
           Case{"/in/a.", "a"},
           Case{"/in/photo", "photo"},
           Case{"relative/照片.png", "照片"},
           Case{"/in/a.jpg/", "a"},
           Case{"/in/a.jpg/.", "a"},
           Case{"/in/..", "image"},
           Case{"/", "image"},
           Case{"", "image"},
           Case{".", "image"},
           Case{"/in/\xFF\xFE.jpg", "image"},  // not UTF-8
       }) {
    EXPECT_EQ(pdf_output_stem(c.path), c.stem) << c.path;
  }
}

// The root counts as a component of its own, and "." is dropped except at the very start. ".." is
// kept as written, because resolving it by text alone could name another folder when links are
// involved.
TEST(PdfOutputName, ComponentsIgnoreRepeatedSlashesAndCurrentFolders) {
  using Parts = std::vector<std::string_view>;
  EXPECT_EQ(path_components("/in//./a.pdf"), (Parts{"/", "in", "a.pdf"}));
  EXPECT_EQ(path_components("./in/a.pdf/"), (Parts{".", "in", "a.pdf"}));
  EXPECT_EQ(path_components("in/../a"), (Parts{"in", "..", "a"}));
  EXPECT_EQ(path_components(""), Parts{});
}

// A file system of the listed paths, at a fixed time.
PdfNameProbe probe_with(std::set<std::string> existing) {
  // The closure owns the set, so the probe stays valid after this function returns. Lookup is by
  // exact text: a candidate built as "/out//a.pdf" would not match "/out/a.pdf".
  return {[existing = std::move(existing)](const std::string& path) { return existing.contains(path); },
          [] { return int64_t{1700000000123}; }};
}

TEST(PdfOutputName, FirstFreeCandidateInTheFolder) {
  struct Case {
    const char* what;
    const char* folder;
    const char* image;
    std::set<std::string> existing;
    const char* chosen;
  };
  // Candidates run from the bare stem through _1, _2 and so on, and the first free one wins, so a
  // gap at _1 is used even though _2 is taken. In the two "image itself" cases nothing exists
  // according to the probe, so only a comparison with the image's path can reject "/in/a.pdf", and
  // it has to see past "//./".
  for (const Case& c : {
           Case{"free name", "/out", "/in/a.jpg", {}, "/out/a.pdf"},
           Case{"folder with its slash", "/out/", "/in/a.jpg", {}, "/out/a.pdf"},
           Case{"taken name", "/out", "/in2/a.jpg", {"/out/a.pdf"}, "/out/a_1.pdf"},
           Case{"several taken", "/out", "/in/a.jpg", {"/out/a.pdf", "/out/a_1.pdf", "/out/a_2.pdf"},
                "/out/a_3.pdf"},
           Case{"a gap is used", "/out", "/in/a.jpg", {"/out/a.pdf", "/out/a_2.pdf"}, "/out/a_1.pdf"},
           Case{"the image itself is never the output", "/in", "/in/a.pdf", {}, "/in/a_1.pdf"},
           Case{"the image itself, written differently", "/in/", "/in//./a.pdf", {}, "/in/a_1.pdf"},
           Case{"hidden file", "/out", "/in/.png", {}, "/out/.png.pdf"},
           Case{"no file name", "/out", "/in/..", {}, "/out/image.pdf"},
       }) {
    EXPECT_EQ(choose_pdf_output_path(c.folder, c.image, probe_with(c.existing)), c.chosen) << c.what;
  }
}

TEST(PdfOutputName, AfterTheLastNumberTheTimeIsUsedUnchecked) {
  // Even the name with the time counts as taken here, yet it is returned.
  const PdfNameProbe everything_taken{[](const std::string&) { return true; }, [] { return int64_t{1700000000123}; }};
  EXPECT_EQ(choose_pdf_output_path("/out", "/in/a.jpg", everything_taken), "/out/a_1700000000123.pdf");

  // The last numbered candidate is still tried.
  size_t asked = 0;
  const PdfNameProbe all_but_last{[&asked](const std::string& path) {
                                    ++asked;
                                    return path != "/out/a_100000.pdf";
                                  },
                                  [] { return int64_t{0}; }};
  EXPECT_EQ(choose_pdf_output_path("/out", "/in/a.jpg", all_but_last), "/out/a_100000.pdf");
  // One question for "a.pdf" plus one for each number from 1 to 100000; a repeated or skipped
  // check would change the sum.
  EXPECT_EQ(asked, 100001u);
}

TEST(PdfOutputName, SystemProbeFollowsLinksAndCountsFailuresAsAbsent) {
  const testing::TempFolder folder;
  const std::string file = folder.write("a.pdf", std::vector<uint8_t>{'x'});
  const std::filesystem::path to_file = folder.path() / "link.pdf";
  const std::filesystem::path dangling = folder.path() / "dangling.pdf";
  std::filesystem::create_symlink(file, to_file);
  // Creating a link does not require its target to exist, which is how the dangling one is made.
  std::filesystem::create_symlink(folder.path() / "nothing", dangling);

  const PdfNameProbe probe = system_pdf_name_probe();
  struct Case {
    std::string path;
    bool exists;
  };
  for (const Case& c : {
           Case{file, true},
           Case{folder.path().string(), true},
           Case{to_file.string(), true},
           Case{dangling.string(), false},  // the link is there, but not what it points to
           Case{(folder.path() / "missing.pdf").string(), false},
           Case{file + "/below", false},  // the query fails: a file is no folder
           Case{std::string(5000, 'x'), false},  // the query fails: name too long
       }) {
    // The path is cut to keep a failure message for the 5000-character case readable.
    EXPECT_EQ(probe.exists(c.path), c.exists) << c.path.substr(0, 80);
  }
  // The real clock has no fixed value to compare with, but a reading in seconds instead of
  // milliseconds would fall far below this bound.
  EXPECT_GT(probe.now_ms(), int64_t{1600000000000});
}

}  // namespace
}  // namespace engine

// Names of compressed files: the stem of the input, and the first free name in the output folder.
#include "compression/output_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/image_fixtures.h"

namespace engine::compress {
namespace {

namespace fs = std::filesystem;

// The folder part is dropped and only the last dot counts, so "arch.tar.png" gives "arch.tar". A
// dot that opens the name does not start an extension: ".hidden" stays whole. Paths that end in a
// slash or "..", and names that are not valid UTF-8, give the fallback "compressed".
TEST(CompressOutputName, StemIsTheNameWithoutItsLastExtension) {
  const struct {
    std::string path;
    std::string stem;
  } cases[] = {
      {"/p/photo.jpg", "photo"},
      {"/p/IMG.JPEG", "IMG"},
      {"/p/arch.tar.png", "arch.tar"},
      {"/p/.hidden", ".hidden"},
      {"/p/.hidden.jpg", ".hidden"},
      {"/p/noext", "noext"},
      {"/p/照片 01.jpg", "照片 01"},
      {"/p/", "compressed"},
      {"/p/..", "compressed"},
      {"", "compressed"},
      {"/p/bad\xff\xfe.jpg", "compressed"},
  };
  for (const auto& c : cases) EXPECT_EQ(output_stem(c.path), c.stem) << c.path;
}

TEST(CompressOutputName, FirstFreeNumberedNameInTheFolder) {
  testing::TempFolder folder;
  const std::string input = folder.write("photo.jpg", std::vector<uint8_t>{1});
  // With the input holding photo.jpg and this file holding photo_1.jpg, the search has to pass two
  // taken names before it reaches photo_2.jpg.
  folder.write("photo_1.jpg", std::vector<uint8_t>{1});
  EXPECT_EQ(choose_output_path(folder.path(), "photo", "jpg", input, file_system_probe()),
            folder.path() / "photo_2.jpg");
  // Another extension is another name; a dangling link still takes its name.
  EXPECT_EQ(choose_output_path(folder.path(), "photo", "png", input, file_system_probe()), folder.path() / "photo.png");
  // gone.png was not created, so an existence check that follows links would report photo.png as
  // free.
  fs::create_symlink(folder.path() / "gone.png", folder.path() / "photo.png");
  EXPECT_EQ(choose_output_path(folder.path(), "photo", "png", input, file_system_probe()),
            folder.path() / "photo_1.png");
}

TEST(CompressOutputName, NeverTheInputAndTheClockWhenAllAreTaken) {
  const fs::path folder = "/out";
  // Nothing is reported as taken, so the only ground for passing over a.jpg is that it is the
  // input itself.
  const NameProbe nothing_taken{[](const fs::path&) { return false; }, [] { return int64_t{0}; }};
  EXPECT_EQ(choose_output_path(folder, "a", "jpg", "/out/a.jpg", nothing_taken), "/out/a_1.jpg");
  // The input is compared in normalised form: "./sub/.." cancels out and leaves /out/a.jpg,
  // although no such folder needs to exist.
  EXPECT_EQ(choose_output_path(folder, "a", "jpg", "/out/./sub/../a.jpg", nothing_taken), "/out/a_1.jpg");

  std::set<std::string> asked;
  const NameProbe all_taken{[&](const fs::path& p) {
                              asked.insert(p.filename().string());
                              return true;
                            },
                            [] { return int64_t{1766000000123}; }};
  EXPECT_EQ(choose_output_path(folder, "a", "jpg", "/in/a.jpg", all_taken), "/out/a_1766000000123.jpg");
  // One question for a.jpg plus one for each number from 1 to the limit. The total leaves no room
  // for the clock name, which is returned without being probed.
  EXPECT_EQ(asked.size(), size_t{kMaxNumberedNames} + 1);
  EXPECT_TRUE(asked.contains("a_100000.jpg"));
  EXPECT_FALSE(asked.contains("a_100001.jpg"));
}

}  // namespace
}  // namespace engine::compress

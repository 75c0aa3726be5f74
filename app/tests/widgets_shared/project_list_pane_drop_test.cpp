/*
 * Runs drops of files and folders made by the fixture through the parsers of the project lists and
 * checks the names and paths that come back. Each parse is awaited by runUntilDone. An empty
 * result means the list found nothing to take, while a refusal with a reason is a filled result
 * carrying an error message.
 */
#include "drop_fixture.h"
#include "run_until_done.h"
#include "utils/project_list_pane_drop.h"

namespace {

using test_support::runUntilDone;

using ProjectListPaneDropTest = DropFixture;

TEST_F(ProjectListPaneDropTest, PickPhotoListTakesOneFolderOnly) {
  const QString a = touch("x/Trip/a.jpg");
  const QString b = touch("x/Trip/b.jpg");
  const QString c = touch("x/Trip/c.png");
  const QString other = touch("x/Other/d.jpg");

  const auto refused = runUntilDone(parsePickPhotoListDrop({file(a), file(other)}));
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->errorMessage, QStringLiteral("选片项目请拖入同一文件夹内的 JPG/PNG 或整个文件夹"));
  EXPECT_TRUE(refused->folderPath.isEmpty());
  EXPECT_FALSE(refused->onlyPaths.has_value());

  const auto wholeFolder = runUntilDone(parsePickPhotoListDrop({file(path("x/Trip"))}));
  ASSERT_TRUE(wholeFolder.has_value());
  EXPECT_FALSE(wholeFolder->errorMessage.has_value());
  EXPECT_EQ(wholeFolder->folderPath, path("x/Trip"));
  EXPECT_EQ(wholeFolder->projectName, QStringLiteral("Trip"));
  EXPECT_FALSE(wholeFolder->onlyPaths.has_value());

  // Dropped as c, b, a and returned as a, b, c: the order of the drop does not count. onlyPaths is
  // set for chosen photos and unset for a whole folder.
  const auto threePhotos = runUntilDone(parsePickPhotoListDrop({file(c), file(b), file(a)}));
  ASSERT_TRUE(threePhotos.has_value());
  EXPECT_EQ(threePhotos->projectName, QStringLiteral("Trip"));
  EXPECT_EQ(threePhotos->onlyPaths, (QStringList{a, b, c}));

  EXPECT_FALSE(runUntilDone(parsePickPhotoListDrop({file(touch("x/Trip/readme.txt"))})).has_value());
}

TEST_F(ProjectListPaneDropTest, NamedListsSuggestANameFromTheDrop) {
  struct Case {
    const char* what;
    std::vector<DropItem> items;
    const char* name;
  };
  const QString trip = touch("x/Trip/IMG_1.jpg");
  const QString fromA = touch("x/A/first.jpg");
  const QString fromB = touch("x/B/second.jpg");
  touch("x/Trip/IMG_2.jpg");
  // Items of one folder give that folder's name, a trailing slash aside. With two folders the name
  // is that of an image without its suffix, and A/first.jpg decides although B/second.jpg is
  // dropped first.
  const std::vector<Case> cases{
      {"one image", {file(trip)}, "Trip"},
      {"one folder", {folder(path("x/Trip/"))}, "Trip"},
      {"two images of one folder", {file(trip), file(path("x/Trip/IMG_2.jpg"))}, "Trip"},
      {"two folders' images", {file(fromB), file(fromA)}, "first"},
  };
  for (const Case& c : cases) {
    const auto parsed = runUntilDone(parseInpaintListDrop(c.items));
    ASSERT_TRUE(parsed.has_value()) << c.what;
    EXPECT_EQ(parsed->projectName, QString::fromUtf8(c.name)) << c.what;
  }
}

TEST_F(ProjectListPaneDropTest, RawOnlyFolderDependsOnTheList) {
  touch("raws/a.cr2");
  touch("raws/b.cr2");
  const std::vector<DropItem> items{folder(path("raws"))};
  // The same RAW files count as nothing for the ordinary image extensions but are taken by the
  // portrait retouch list.
  EXPECT_FALSE(runUntilDone(parseNamedImagePathsDrop(items, imageImportExtensions())).has_value());
  const auto retouch = runUntilDone(parsePortraitRetouchListDrop(items));
  ASSERT_TRUE(retouch.has_value());
  EXPECT_EQ(retouch->projectName, QStringLiteral("raws"));
  EXPECT_EQ(relative(retouch->imagePaths), (QStringList{"raws/a.cr2", "raws/b.cr2"}));
}

TEST_F(ProjectListPaneDropTest, RosterListUsesPlainTextOrder) {
  touch("roster/b2.jpg");
  touch("roster/b10.jpg");
  const std::vector<DropItem> items{folder(path("roster"))};
  const auto roster = runUntilDone(parseGprRosterListDrop(items));
  ASSERT_TRUE(roster.has_value());
  // As plain text b10 comes before b2, since 1 sorts before 2; the named list below compares the
  // numbers, 2 before 10.
  EXPECT_EQ(relative(*roster), (QStringList{"roster/b10.jpg", "roster/b2.jpg"}));
  const auto named = runUntilDone(parseInpaintListDrop(items));
  ASSERT_TRUE(named.has_value());
  EXPECT_EQ(relative(named->imagePaths), (QStringList{"roster/b2.jpg", "roster/b10.jpg"}));

  EXPECT_EQ(suggestedProjectNameForGprDrop(items, *roster), QStringLiteral("roster"));
  EXPECT_EQ(suggestedProjectNameForGprDrop({file(path("roster/b2.jpg")), file(path("roster/b10.jpg"))}, *roster),
            QStringLiteral("roster"));
  // Without roster images no name is suggested, even though a folder was dropped.
  EXPECT_EQ(suggestedProjectNameForGprDrop(items, {}), QString());
  // none.jpg was never created, so the drop yields no result rather than a path to nothing.
  EXPECT_FALSE(runUntilDone(parseGprRosterListDrop({file(path("roster/none.jpg"))})).has_value());
}

}  // namespace

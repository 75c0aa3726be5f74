// The naming rules of exported folders and avatars, without touching the disk.
#include <gtest/gtest.h>

#include "face_cluster/service/fc_export_plan.h"
#include "face_cluster/data/fc_export_names.h"
#include "face_cluster/data/fc_export_scene_folders.h"

namespace {

using namespace fc_export_plan;

// Only the fields the naming and selection rules are tested with are set; the rest keep their
// defaults.
ClusterModel person(std::int64_t id, std::optional<QString> name, bool isolated = false) {
  ClusterModel cluster;
  cluster.id = id;
  cluster.name = std::move(name);
  cluster.isIsolated = isolated;
  return cluster;
}

FcSceneCluster scene(std::int64_t id, const QString& name) {
  FcSceneCluster group;
  group.id = id;
  group.name = name;
  return group;
}

struct SanitizeCase {
  QString name;
  QString expected;
};

// Refused characters are replaced one for one, so nine of them give nine underscores, while a run
// of white space gives a single one. Of several leading dots only the first changes: "..x" becomes
// "_.x".
TEST(FcExportNames, SanitizingReplacesRefusedCharactersWhiteSpaceRunsAndALeadingDot) {
  const std::vector<SanitizeCase> cases{
      {QStringLiteral("A/B"), QStringLiteral("A_B")},
      {QStringLiteral("a:b"), QStringLiteral("a_b")},
      {QStringLiteral("<>:\"/\\|?*"), QStringLiteral("_________")},
      {QStringLiteral("John \t  Smith"), QStringLiteral("John_Smith")},
      {QStringLiteral(" edge "), QStringLiteral("_edge_")},
      {QStringLiteral("张\u3000三"), QStringLiteral("张_三")},
      {QStringLiteral(".ann"), QStringLiteral("_ann")},
      {QStringLiteral("."), QStringLiteral("_")},
      {QStringLiteral("..x"), QStringLiteral("_.x")},
      {QStringLiteral("a.b"), QStringLiteral("a.b")},
      {QString(), QString()},
  };
  for (const SanitizeCase& c : cases) EXPECT_EQ(fcSanitizeExportName(c.name), c.expected) << c.name.toStdString();
  // Sanitizing leaves an empty name empty, which cannot name a folder, so scenes fall back to a
  // fixed word.
  EXPECT_EQ(fcSanitizeSceneFolderName(QString()), QStringLiteral("scene"));
  EXPECT_EQ(fcSanitizeSceneFolderName(QStringLiteral("室内 1")), QStringLiteral("室内_1"));
}

// A_2 is taken first. The second request for A finds both A and A_2 in use and moves on to A_3.
TEST(FcExportNames, UniqueNamesTakeTheFirstFreeNumberAndCompareCaseSensitively) {
  FcUniqueNames names;
  EXPECT_EQ(names.take(QStringLiteral("A_2")), QStringLiteral("A_2"));
  EXPECT_EQ(names.take(QStringLiteral("A")), QStringLiteral("A"));
  // peek reserves nothing, so the take that follows gets the same A_3.
  EXPECT_EQ(names.peek(QStringLiteral("A")), QStringLiteral("A_3"));
  EXPECT_EQ(names.take(QStringLiteral("A")), QStringLiteral("A_3"));
  EXPECT_EQ(names.take(QStringLiteral("a")), QStringLiteral("a"));
  EXPECT_TRUE(names.contains(QStringLiteral("A_3")));
}

// Uniqueness is decided after sanitizing: "A/B" turns into A_B, so the person really called A_B
// gets A_B_2. Fallback names count as well, so the person named 人物12 yields to the unnamed person
// with id 12.
TEST(FcExportNames, PersonFoldersAreSafeUniqueAndNeverEmpty) {
  const QStringList folders = personFolderNames({person(1, QStringLiteral("A/B")), person(2, QStringLiteral("A_B")),
                                                 person(12, std::nullopt), person(3, QStringLiteral(".ann")),
                                                 person(7, QString()), person(8, QStringLiteral("人物12"))});
  EXPECT_EQ(folders, (QStringList{QStringLiteral("A_B"), QStringLiteral("A_B_2"), QStringLiteral("人物12"),
                                  QStringLiteral("_ann"), QStringLiteral("人物7"), QStringLiteral("人物12_2")}));
}

TEST(FcExportNames, TheGroupFolderStepsAsideForAPersonFolder) {
  EXPECT_EQ(groupFolderName({QStringLiteral("张三")}), QStringLiteral("合照"));
  EXPECT_EQ(groupFolderName({QStringLiteral("合照")}), QStringLiteral("合照_2"));
  // The order of the person folders does not matter. Both 合照 and 合照_2 are taken, so 3 is the first
  // free number.
  EXPECT_EQ(groupFolderName({QStringLiteral("合照_2"), QStringLiteral("合照")}), QStringLiteral("合照_3"));
}

TEST(FcExportNames, PersonsOfARunAreTheChosenConfirmedOnesInOrder) {
  const std::vector<ClusterModel> clusters{person(5, std::nullopt), person(6, std::nullopt, true), person(7, std::nullopt)};
  const auto ids = [](const std::vector<ClusterModel>& persons) {
    std::vector<std::int64_t> result;
    for (const ClusterModel& p : persons) result.push_back(p.id);
    return result;
  };
  // An empty choice means every confirmed person. The suspected person 6 is left out here, and
  // also below, where it is chosen explicitly.
  EXPECT_EQ(ids(personsOfRun(clusters, {})), (std::vector<std::int64_t>{5, 7}));
  EXPECT_EQ(ids(personsOfRun(clusters, {7, 6})), (std::vector<std::int64_t>{7}));
}

TEST(FcExportNames, SceneFoldersAreNamedInOrderWithTheUnassignedFolderLast) {
  // The second list links an image id to a scene id. Scenes are named in list order, so 10 becomes
  // 室内 and 12 becomes 室内_2. The unassigned folder is named after them and has to avoid scene 11,
  // which already uses its name.
  const FcExportSceneFolders folders = fcBuildExportSceneFolders(
      {scene(10, QStringLiteral("室内")), scene(11, QStringLiteral("未分场景")), scene(12, QStringLiteral("室内")),
       scene(13, QString())},
      {{1, 12}, {1, 10}, {1, 12}, {2, 99}, {3, 13}});
  EXPECT_EQ(folders.unassignedFolderName, QStringLiteral("未分场景_2"));
  // Folders follow the order of the links, 12 before 10, and the repeated link to 12 adds no
  // second copy.
  EXPECT_EQ(folders.foldersOf(1), (QStringList{QStringLiteral("室内_2"), QStringLiteral("室内")}));
  EXPECT_FALSE(folders.byImageId.contains(2)) << "a link to an unknown scene names nothing";
  // An image whose links lead nowhere is treated like one without links and goes to the unassigned
  // folder.
  EXPECT_EQ(folders.foldersOf(2), QStringList{QStringLiteral("未分场景_2")});
  EXPECT_EQ(folders.foldersOf(3), QStringList{QStringLiteral("scene")});
  EXPECT_EQ(fcBuildExportSceneFolders({}, {}).unassignedFolderName, QStringLiteral("未分场景"));
}

TEST(FcExportNames, TargetFoldersFollowTheScenesOnlyWhenTheyAreInForce) {
  const FcExportSceneFolders folders = fcBuildExportSceneFolders({scene(1, QStringLiteral("海边"))}, {{4, 1}});
  // Without scenes the answer is one empty sub-folder, not an empty list, so the photo still has
  // one place to go.
  EXPECT_EQ(relativeTargetFolders(4, std::nullopt), QStringList{QString()});
  EXPECT_EQ(relativeTargetFolders(4, folders), QStringList{QStringLiteral("海边")});
  // Image 5 has no link, so with scenes in force it goes to the unassigned folder.
  EXPECT_EQ(relativeTargetFolders(5, folders), QStringList{QStringLiteral("未分场景")});
}

struct FileNameCase {
  QString source;
  std::int64_t maxSize;
  QString expected;
};

// A limit of 0 or less means no scaling and keeps the name, including the case of its suffix. With
// a limit the name ends in .jpg, and only the last suffix is replaced: trip.2024.heic becomes
// trip.2024.jpg.
TEST(FcExportNames, ExportedFileNames) {
  const std::vector<FileNameCase> cases{
      {QStringLiteral("/p/IMG_1.PNG"), 0, QStringLiteral("IMG_1.PNG")},
      {QStringLiteral("/p/IMG_1.PNG"), -5, QStringLiteral("IMG_1.PNG")},
      {QStringLiteral("/p/IMG_1.PNG"), 2000, QStringLiteral("IMG_1.jpg")},
      {QStringLiteral("/p/trip.2024.heic"), 1000, QStringLiteral("trip.2024.jpg")},
  };
  for (const FileNameCase& c : cases) EXPECT_EQ(targetFileName(c.source, c.maxSize), c.expected) << c.maxSize;
  // The number goes before the suffix so the file type stays recognisable; a name without a suffix
  // just gets it appended.
  EXPECT_EQ(timestampedFileName(QStringLiteral("IMG_1.jpg"), 1700000000123), QStringLiteral("IMG_1_1700000000123.jpg"));
  EXPECT_EQ(timestampedFileName(QStringLiteral("README"), 5), QStringLiteral("README_5"));
  EXPECT_EQ(coverFileName(QStringLiteral("张三"), false), QStringLiteral("cluster_cover.jpg"));
  EXPECT_EQ(coverFileName(QStringLiteral("张三"), true), QStringLiteral("cluster_cover_张三.jpg"));
  EXPECT_TRUE(isJpegPath(QStringLiteral("/a/b.JPEG")));
  // The suffix decides, in any case of letters; "jpg" as the base name does not count.
  EXPECT_FALSE(isJpegPath(QStringLiteral("/a/jpg.png")));
}

// Avatar names are trimmed before sanitizing, unlike the plain rule, which turns " edge " into
// "_edge_". So " 张三 " collides with 张三 and gets _2, and a name of blanks alone falls back to 人物
// with the id.
TEST(FcExportNames, AvatarNamesAreTrimmedSafeAndUnique) {
  FcUniqueNames used;
  const std::vector<std::pair<ClusterModel, QString>> cases{
      {person(1, QStringLiteral("张三")), QStringLiteral("张三")},
      {person(2, QStringLiteral(" 张三 ")), QStringLiteral("张三_2")},
      {person(3, QStringLiteral("张三")), QStringLiteral("张三_3")},
      {person(42, std::nullopt), QStringLiteral("人物42")},
      {person(43, QStringLiteral("   ")), QStringLiteral("人物43")},
      {person(44, QStringLiteral(".")), QStringLiteral("_")},
      {person(45, QStringLiteral("a:b")), QStringLiteral("a_b")},
      {person(46, QStringLiteral("李 四")), QStringLiteral("李_四")},
  };
  // The cases depend on their order, because each call adds its name to used and the numbers _2
  // and _3 follow from the names before them.
  for (const auto& [cluster, expected] : cases) EXPECT_EQ(uniqueAvatarName(cluster, used), expected) << cluster.id;
}

}  // namespace

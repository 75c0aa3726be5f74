/*
 * Tests how project folders are named, found, created and deleted below the vexilo_ai folder. A
 * project lives in a folder made from its tool's prefix and its id, or in one made from its
 * cleaned-up name, and resolveProjectPath() chooses between the two by what exists on disk. The
 * builders are asynchronous because they first look up the documents root, which the AppPathsTest
 * fixture registers in advance. Builders and folder creators pass errors on, whereas the delete
 * helpers swallow them and refuse any path that is not strictly inside the tool's root.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "persistence_fixture.h"
#include "run_until_done.h"
#include "utils/app_documents_path.h"
#include "utils/app_paths.h"

namespace persistence_test {
namespace {

using test_support::runUntilDone;
namespace project_tools = app_project_tools;

TEST(AppPathsSanitize, MakesProjectNamesSafeFolderNames) {
  struct Case {
    QString name;
    QString expected;
  };
  // Blanks and control characters become underscores, a run of blanks just one, and dots at either
  // end are dropped: "  My Project." gives "_My_Project". "..." loses everything and falls back to
  // "project", while "   " has already become "_" and is not empty. Windows device names are
  // matched on the part before the first dot and without regard to case, so "CON.backup" and
  // "nul.txt.bak" get a leading underscore but "lpt10" does not.
  const std::vector<Case> cases{
      {QStringLiteral("  My Project."), QStringLiteral("_My_Project")},
      {QStringLiteral("..abc"), QStringLiteral("abc")},
      {QStringLiteral("a/b:c"), QStringLiteral("a_b_c")},
      {QStringLiteral("CON.backup"), QStringLiteral("_CON.backup")},
      {QStringLiteral("..."), QStringLiteral("project")},
      {QStringLiteral("   "), QStringLiteral("_")},
      {QStringLiteral("lpt9"), QStringLiteral("_lpt9")},
      {QStringLiteral("lpt10"), QStringLiteral("lpt10")},
      {QStringLiteral("com1"), QStringLiteral("_com1")},
      {QStringLiteral("nul.txt.bak"), QStringLiteral("_nul.txt.bak")},
      {QStringLiteral("婚礼 2024"), QStringLiteral("婚礼_2024")},
      {QStringLiteral("a<b>c\"d\\e|f?g*h"), QStringLiteral("a_b_c_d_e_f_g*h")},
      {QStringLiteral("tab\there\nline"), QStringLiteral("tab_here_line")},
      {QStringLiteral("ctl\x01x"), QStringLiteral("ctl_x")},
      {QString::fromUtf16(u"wide\u3000\u00a0space"), QStringLiteral("wide_space")},
      {QStringLiteral("a  .  b"), QStringLiteral("a_._b")},
      {QStringLiteral(""), QStringLiteral("project")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppPaths::sanitizeProjectDirName(c.name), c.expected) << c.name.toStdString();
  }
}

TEST(AppPathsSanitize, CutsToTwoHundredCodeUnitsWithoutHalfAPair) {
  // The limit counts UTF-16 code units, the unit of QString::size(), and not visible characters or
  // bytes.
  EXPECT_EQ(AppPaths::sanitizeProjectDirName(QString(300, u'x')), QString(200, u'x'));
  // A pair that would straddle the cut is dropped whole.
  const QString emoji = QString::fromUtf16(u"\U0001F600");
  // 199 units plus a pair of 2 make 201. Cutting at 200 would keep the first half of the pair,
  // which is not valid text, so the result is 199 units long.
  const QString name = QString(199, u'a') + emoji;
  EXPECT_EQ(AppPaths::sanitizeProjectDirName(name), QString(199, u'a'));
  // 198 + 2 is exactly 200, so the pair fits and nothing is cut.
  EXPECT_EQ(AppPaths::sanitizeProjectDirName(QString(198, u'a') + emoji), QString(198, u'a') + emoji);
}

TEST(AppPathsIdBased, MatchesThePrefixAndDigitsOnly) {
  struct Case {
    QString path;
    QString prefix;
    bool idBased;
  };
  // The last path segment has to be the prefix followed by at least one ASCII digit and nothing
  // else. A trailing slash is ignored, the case of the prefix counts, and an id folder of one tool
  // does not match the prefix of another.
  const std::vector<Case> cases{
      {QStringLiteral("/r/projects/fc_12"), QStringLiteral("fc_"), true},
      {QStringLiteral("/r/projects/fc_12/"), QStringLiteral("fc_"), true},
      {QStringLiteral("/r/projects/fc_12a"), QStringLiteral("fc_"), false},
      {QStringLiteral("/r/projects/FC_12"), QStringLiteral("fc_"), false},
      {QStringLiteral("/r/projects/fc_"), QStringLiteral("fc_"), false},
      {QStringLiteral("/r/projects/fc_١٢"), QStringLiteral("fc_"), false},  // digits, but not ASCII
      {QStringLiteral("/r/pr_projects/pr_7"), QStringLiteral("pr_"), true},
      {QStringLiteral("/r/pr_projects/pr_7"), QStringLiteral("fc_"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppPaths::isIdBasedProjectDir(c.path, c.prefix), c.idBased) << c.path.toStdString();
  }
  // This overload takes the prefix from the tool, so the same folder is an id folder for one tool
  // and an ordinary name for another.
  EXPECT_TRUE(AppPaths::isIdBasedProjectDir(project_tools::kOptimalGroupPhoto, QStringLiteral("/x/ogp_3")));
  EXPECT_FALSE(AppPaths::isIdBasedProjectDir(project_tools::kGroupPhotoRoster, QStringLiteral("/x/ogp_3")));
  // Smart pick names every folder: an all-digit project name is not an id.
  EXPECT_FALSE(AppPaths::isIdBasedProjectDir(project_tools::kSmartPick, QStringLiteral("/x/sp_projects/12")));
}

class AppPathsTest : public PersistenceTest {
 protected:
  // Registers the root before each test, so the builders resolve below documentsDir() and data()
  // can spell out the expected paths.
  void SetUp() override { registerAppDocumentsRoot(documentsDir()); }
  QString data(const QString& rest) const { return documentsDir() + QStringLiteral("/vexilo_ai/") + rest; }
};

TEST_F(AppPathsTest, ToolRootsAndIdBasedFoldersFollowTheLayout) {
  EXPECT_EQ(runUntilDone(AppPaths::getDatabaseDir()), data("db"));
  EXPECT_EQ(runUntilDone(AppPaths::getDatabaseBackupsDir()), data("db/backups"));
  EXPECT_EQ(runUntilDone(AppPaths::projectsRoot(project_tools::kFaceCluster)), data("projects"));
  struct Case {
    AppProjectTool tool;
    int64_t id;
    const char* folder;
  };
  // These strings name folders on the user's disk, so changing one would leave existing projects
  // under the old name. Face clustering is the exception in the pattern: its root is plain
  // "projects", while the other roots repeat the prefix of their folders.
  const std::vector<Case> cases{
      {project_tools::kFaceCluster, 12, "projects/fc_12"},
      {project_tools::kGroupPhotoRoster, 3, "gpr_projects/gpr_3"},
      {project_tools::kInpaint, 4, "ip_projects/ip_4"},
      {project_tools::kOptimalGroupPhoto, 5, "ogp_projects/ogp_5"},
      {project_tools::kPortraitMatting, 6, "pm_projects/pm_6"},
      {project_tools::kPortraitRetouch, 7, "pr_projects/pr_7"},
      {project_tools::kPickPhoto, 8, "pp_projects/pp_8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runUntilDone(AppPaths::projectPathById(c.tool, c.id)), data(QLatin1String(c.folder))) << c.folder;
  }
  // The name passes through the same cleaning as in sanitizeProjectDirName(), so "a b" ends up in
  // a_b.
  EXPECT_EQ(runUntilDone(AppPaths::projectPathByName(project_tools::kSmartPick, QStringLiteral("a b"))), data("sp_projects/a_b"));
  EXPECT_EQ(runUntilDone(AppPaths::getPickPresetWatermarkDir(9)), data("pp_pick_preset_watermark/9"));
  // Joins two strings without looking up the root, so it returns its result directly and works for
  // any project path.
  EXPECT_EQ(AppPaths::projectSubdir(QStringLiteral("/p"), app_project_subdirs::kIdPhotos), QStringLiteral("/p/id_photos"));
}

TEST_F(AppPathsTest, ResolvePrefersIdThenNameThenId) {
  const QString byId = data("pr_projects/pr_7");
  const QString byName = data("pr_projects/婚礼_2024");
  const QString name = QStringLiteral("婚礼 2024");
  // The id folder is the answer when there is nothing on disk, which makes it the place for new
  // projects. Resolving does not create it; otherwise the next call would find it and not return
  // byName.
  EXPECT_EQ(runUntilDone(AppPaths::resolveProjectPath(project_tools::kPortraitRetouch, 7, name)), byId);  // neither exists
  makeDir(byName);
  // An existing folder under the cleaned-up name is used as long as there is no id folder.
  EXPECT_EQ(runUntilDone(AppPaths::resolveProjectPath(project_tools::kPortraitRetouch, 7, name)), byName);
  makeDir(byId);
  EXPECT_EQ(runUntilDone(AppPaths::resolveProjectPath(project_tools::kPortraitRetouch, 7, name)), byId);
}

TEST_F(AppPathsTest, SubfolderHelpersCreateTheToolsFolders) {
  const QString project = data("ip_projects/ip_1");
  runUntilDone(AppPaths::ensureProjectDirs(project_tools::kInpaint, project));
  EXPECT_TRUE(QFileInfo(project + "/edits").isDir());
  EXPECT_TRUE(QFileInfo(project + "/cache").isDir());
  runUntilDone(AppPaths::ensureProjectDirs(project_tools::kPortraitMatting, data("pm_projects/pm_1")));
  EXPECT_TRUE(QFileInfo(data("pm_projects/pm_1/cache")).isDir());
  // Neither folder exists yet, so this resolves to pp_projects/pp_2 and the name "x" plays no
  // part.
  const QString pickProject = runUntilDone(AppPaths::resolveProjectPath(project_tools::kPickPhoto, 2, QStringLiteral("x")));
  runUntilDone(AppPaths::ensureProjectDirs(project_tools::kPickPhoto, pickProject));
  EXPECT_TRUE(QFileInfo(data("pp_projects/pp_2/watermark")).isDir());
  // The path that callers build with projectSubdir() must be the one ensureProjectDirs() has just
  // created.
  EXPECT_EQ(AppPaths::projectSubdir(pickProject, app_project_subdirs::kWatermark), data("pp_projects/pp_2/watermark"));
  runUntilDone(AppPaths::ensureProjectsRoot(project_tools::kSmartPick));
  EXPECT_TRUE(QFileInfo(data("sp_projects")).isDir());
}

TEST_F(AppPathsTest, PrepareFreshProjectDirectoryLeavesAnEmptyFolder) {
  const QString project = data("projects/fc_1");
  writeFile(project + "/a.jpg", "x");
  writeFile(project + "/sub/b.jpg", "y");
  runUntilDone(AppPaths::prepareFreshProjectDirectory(project));
  EXPECT_TRUE(QFileInfo(project).isDir());
  // QDir::isEmpty() ignores hidden entries by default, so the filters are spelled out to catch
  // leftovers of that kind too.
  EXPECT_TRUE(QDir(project).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));

  // If the old folder cannot be removed the call has to fail, or a fresh project would start among
  // the files of an earlier one.
  _fileSystem.failOn(FsOp::RemoveRecursively, project, std::errc::device_or_resource_busy);
  writeFile(project + "/c.jpg", "z");
  EXPECT_THROW(runUntilDone(AppPaths::prepareFreshProjectDirectory(project)), AppFileSystemException);
}

TEST_F(AppPathsTest, DeletesOnlyStrictlyInsideTheToolsRootAndNeverFails) {
  const QString root = data("pr_projects");
  const QString inside = root + "/pr_3";
  const QString outside = data("projects/fc_3");
  // Starts with the same characters as the root, so a comparison without the separating slash
  // would take it for a folder inside.
  const QString sibling = data("pr_projects_old/pr_3");
  for (const QString& folder : {inside, outside, sibling}) writeFile(folder + "/f", "x");

  runUntilDone(AppPaths::deleteProjectDirAtPath(project_tools::kPortraitRetouch, outside));
  runUntilDone(AppPaths::deleteProjectDirAtPath(project_tools::kPortraitRetouch, root));
  // The two ".." steps climb from pr_3 to the root and on to the vexilo_ai folder. Judged by its
  // beginning alone the path looks like one inside the root, and deleting it would take all three
  // folders along.
  runUntilDone(AppPaths::deleteProjectDirAtPath(project_tools::kPortraitRetouch, root + "/pr_3/../.."));
  runUntilDone(AppPaths::deleteProjectDirAtPath(project_tools::kPortraitRetouch, sibling));  // shares the root's text as a prefix
  EXPECT_TRUE(exists(outside));
  EXPECT_TRUE(exists(inside));
  EXPECT_TRUE(exists(sibling));

  _fileSystem.failOn(FsOp::RemoveRecursively, inside, std::errc::permission_denied);
  runUntilDone(AppPaths::deleteProjectDirById(project_tools::kPortraitRetouch, 3));  // fails inside, reports success
  EXPECT_TRUE(exists(inside));
  // The same call works once the fault is gone, so it was the fault and not a refused path that
  // kept the folder.
  _fileSystem.clearFaults();
  runUntilDone(AppPaths::deleteProjectDirById(project_tools::kPortraitRetouch, 3));
  EXPECT_FALSE(exists(inside));
  EXPECT_TRUE(QFileInfo(root).isDir());
  runUntilDone(AppPaths::deleteProjectDirById(project_tools::kPortraitRetouch, 3));  // already gone: success
}

// A stored project path is followed as the system follows it: a link on the way may lead out of the root,
// and a link that is the project folder goes as a link, whatever it points to.
TEST_F(AppPathsTest, DeletesFollowLinksAsTheSystemDoesAndRemoveALinkAsALink) {
  const QString root = data("pr_projects");
  const QString outside = sandboxPath() + QStringLiteral("/elsewhere");
  writeFile(outside + "/x/f", "x");
  writeFile(outside + "/sub/keep", "x");
  writeFile(outside + "/victim/f", "x");
  writeFile(outside + "/photo.jpg", "x");
  writeFile(root + "/victim/f", "x");
  writeFile(root + "/pr_7/f", "x");
  writeFile(root + "/pr_8/f", "x");
  // Asserted, because a link that was not created would later count as gone without any deletion.
  ASSERT_TRUE(QFile::link(outside, root + "/lnk"));
  // Cleaned up as text, sublnk/../victim is root/victim. The system follows the link first and
  // arrives at elsewhere/victim. Both folders exist, so the test notices a deletion by either
  // reading.
  ASSERT_TRUE(QFile::link(outside + "/sub", root + "/sublnk"));
  ASSERT_TRUE(QFile::link(outside + "/x", root + "/dirlnk"));
  ASSERT_TRUE(QFile::link(outside + "/photo.jpg", root + "/filelnk"));
  ASSERT_TRUE(QFile::link(root + "/pr_8", root + "/alias"));
  // QFileInfo::exists() follows a link and reports a dangling one as missing. Asking isSymLink()
  // first makes a link count by itself, whatever has become of its target.
  const auto present = [](const QString& path) { return QFileInfo(path).isSymLink() || QFileInfo::exists(path); };

  struct Case {
    const char* what;
    QString stored;
    QStringList gone;
    QStringList kept;
  };
  // The cases share one tree and run in order, so a wrong deletion in one can also show in a later
  // one. The alias points to a project inside the root, yet the link alone may go and pr_8 stays.
  // Where "gone" is empty, the path leads out of the root and the call leaves everything in place.
  const std::vector<Case> cases{
      {"through a link to an outside folder", root + "/lnk/x", {}, {outside + "/x/f", root + "/lnk"}},
      {"\"..\" after a link", root + "/sublnk/../victim", {}, {outside + "/victim/f", root + "/victim/f"}},
      {"a link to an outside folder", root + "/dirlnk", {root + "/dirlnk"}, {outside + "/x/f"}},
      {"a link to an outside file", root + "/filelnk", {root + "/filelnk"}, {outside + "/photo.jpg"}},
      {"a link to another project", root + "/alias", {root + "/alias"}, {root + "/pr_8/f"}},
      {"a plain project folder", root + "/pr_7", {root + "/pr_7"}, {root + "/pr_8/f"}},
  };
  for (const Case& c : cases) {
    runUntilDone(AppPaths::deleteProjectDirAtPath(project_tools::kPortraitRetouch, c.stored));
    for (const QString& path : c.gone) EXPECT_FALSE(present(path)) << c.what << ": " << path.toStdString();
    for (const QString& path : c.kept) EXPECT_TRUE(present(path)) << c.what << ": " << path.toStdString();
  }
}

TEST_F(AppPathsTest, NameBasedDeleteKeepsAFolderAnotherProjectShares) {
  const QString shared = data("projects/a_b");
  writeFile(shared + "/f", "x");
  std::vector<QString> asked;
  // Records what it is asked, which proves that the question is put once and with the full folder
  // path, not the project name. Answering true keeps the folder.
  auto sharedWithAnother = [&asked](const QString& folder) -> QCoro::Task<bool> {
    asked.push_back(folder);
    co_return true;
  };
  runUntilDone(AppPaths::deleteProjectDirByName(project_tools::kFaceCluster, QStringLiteral("a/b"), sharedWithAnother));
  EXPECT_EQ(asked, std::vector<QString>{shared});
  EXPECT_TRUE(exists(shared));

  auto notShared = [](const QString&) -> QCoro::Task<bool> { co_return false; };
  // "a:b" cleans up to the same a_b as "a/b" did. Different project names can therefore share one
  // folder, which is why a delete by name asks first.
  runUntilDone(AppPaths::deleteProjectDirByName(project_tools::kFaceCluster, QStringLiteral("a:b"), notShared));
  EXPECT_FALSE(exists(shared));

  // The previous call deleted the folder, so it is put back before the variant without a callback
  // is tried.
  writeFile(shared + "/f", "x");
  runUntilDone(AppPaths::deleteProjectDirByName(project_tools::kFaceCluster, QStringLiteral("a b")));  // no answer: deleted
  EXPECT_FALSE(exists(shared));
}

TEST_F(AppPathsTest, MissingDocumentsRootFailsBuildersButNotDeletes) {
  // SetUp() has registered a root, and as long as that is remembered the failing providers below
  // would not be consulted.
  resetAppDocumentsPathCache();
  _platformPaths.documents = std::unexpected(QStringLiteral("none"));
  _platformPaths.applicationSupport = std::unexpected(QStringLiteral("none"));
  EXPECT_THROW(runUntilDone(AppPaths::projectsRoot(project_tools::kOptimalGroupPhoto)), AppFileSystemException);
  // Without a root there is no folder to work out, and a delete treats that like any other
  // failure: it ends quietly where projectsRoot() throws.
  EXPECT_NO_THROW(runUntilDone(AppPaths::deleteProjectDirById(project_tools::kOptimalGroupPhoto, 1)));
  EXPECT_NO_THROW(runUntilDone(AppPaths::deleteProjectDirByName(project_tools::kOptimalGroupPhoto, QStringLiteral("x"))));
}

}  // namespace
}  // namespace persistence_test

#include <QDir>

#include "persistence_fixture.h"
#include "run_until_done.h"
#include "utils/app_documents_path.h"
#include "utils/app_paths.h"

namespace persistence_test {
namespace {

using test_support::runUntilDone;

TEST(AppPathsSanitize, MakesProjectNamesSafeFolderNames) {
  struct Case {
    QString name;
    QString expected;
  };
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
  EXPECT_EQ(AppPaths::sanitizeProjectDirName(QString(300, u'x')), QString(200, u'x'));
  // A pair that would straddle the cut is dropped whole.
  const QString emoji = QString::fromUtf16(u"\U0001F600");
  const QString name = QString(199, u'a') + emoji;
  EXPECT_EQ(AppPaths::sanitizeProjectDirName(name), QString(199, u'a'));
  EXPECT_EQ(AppPaths::sanitizeProjectDirName(QString(198, u'a') + emoji), QString(198, u'a') + emoji);
}

TEST(AppPathsIdBased, MatchesThePrefixAndDigitsOnly) {
  struct Case {
    QString path;
    QString prefix;
    bool idBased;
  };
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
  EXPECT_TRUE(AppPaths::isOgpProjectIdBasedPath(QStringLiteral("/x/ogp_3")));
  EXPECT_FALSE(AppPaths::isGprProjectIdBasedPath(QStringLiteral("/x/ogp_3")));
}

class AppPathsTest : public PersistenceTest {
 protected:
  void SetUp() override { registerAppDocumentsRoot(documentsDir()); }
  QString data(const QString& rest) const { return documentsDir() + QStringLiteral("/vexilo_ai/") + rest; }
};

TEST_F(AppPathsTest, ToolRootsAndIdBasedFoldersFollowTheLayout) {
  EXPECT_EQ(runUntilDone(AppPaths::getDatabaseDir()), data("db"));
  EXPECT_EQ(runUntilDone(AppPaths::getDatabaseBackupsDir()), data("db/backups"));
  EXPECT_EQ(runUntilDone(AppPaths::getDefaultProjectsRoot()), data("projects"));
  EXPECT_EQ(runUntilDone(AppPaths::getFcProjectPathById(12)), data("projects/fc_12"));
  EXPECT_EQ(runUntilDone(AppPaths::getGprProjectPathById(3)), data("gpr_projects/gpr_3"));
  EXPECT_EQ(runUntilDone(AppPaths::getIpProjectPathById(4)), data("ip_projects/ip_4"));
  EXPECT_EQ(runUntilDone(AppPaths::getOgpProjectPathById(5)), data("ogp_projects/ogp_5"));
  EXPECT_EQ(runUntilDone(AppPaths::getPmProjectPathById(6)), data("pm_projects/pm_6"));
  EXPECT_EQ(runUntilDone(AppPaths::getPrProjectPathById(7)), data("pr_projects/pr_7"));
  EXPECT_EQ(runUntilDone(AppPaths::getPpProjectPathById(8)), data("pp_projects/pp_8"));
  EXPECT_EQ(runUntilDone(AppPaths::getSpProjectPath(QStringLiteral("a b"))), data("sp_projects/a_b"));
  EXPECT_EQ(runUntilDone(AppPaths::getPickPresetWatermarkDir(9)), data("pp_pick_preset_watermark/9"));
  EXPECT_EQ(runUntilDone(AppPaths::getGprIdPhotosDir(QStringLiteral("/p"))), QStringLiteral("/p/id_photos"));
}

TEST_F(AppPathsTest, ResolvePrefersIdThenNameThenId) {
  const QString byId = data("pr_projects/pr_7");
  const QString byName = data("pr_projects/婚礼_2024");
  const QString name = QStringLiteral("婚礼 2024");
  EXPECT_EQ(runUntilDone(AppPaths::resolvePrProjectPath(7, name)), byId);  // neither exists
  makeDir(byName);
  EXPECT_EQ(runUntilDone(AppPaths::resolvePrProjectPath(7, name)), byName);
  makeDir(byId);
  EXPECT_EQ(runUntilDone(AppPaths::resolvePrProjectPath(7, name)), byId);
}

TEST_F(AppPathsTest, SubfolderHelpersCreateTheToolsFolders) {
  const QString project = data("ip_projects/ip_1");
  runUntilDone(AppPaths::ensureIpProjectSubdirs(project));
  EXPECT_TRUE(QFileInfo(project + "/edits").isDir());
  EXPECT_TRUE(QFileInfo(project + "/cache").isDir());
  runUntilDone(AppPaths::ensurePmProjectSubdirs(data("pm_projects/pm_1")));
  EXPECT_TRUE(QFileInfo(data("pm_projects/pm_1/cache")).isDir());
  runUntilDone(AppPaths::ensurePpProjectDataDirs(2, QStringLiteral("x")));
  EXPECT_TRUE(QFileInfo(data("pp_projects/pp_2/watermark")).isDir());
  EXPECT_EQ(runUntilDone(AppPaths::getPpProjectWatermarkDir(2, QStringLiteral("x"))), data("pp_projects/pp_2/watermark"));
  runUntilDone(AppPaths::ensureSpProjectsRootExists());
  EXPECT_TRUE(QFileInfo(data("sp_projects")).isDir());
}

TEST_F(AppPathsTest, PrepareFreshProjectDirectoryLeavesAnEmptyFolder) {
  const QString project = data("projects/fc_1");
  writeFile(project + "/a.jpg", "x");
  writeFile(project + "/sub/b.jpg", "y");
  runUntilDone(AppPaths::prepareFreshProjectDirectory(project));
  EXPECT_TRUE(QFileInfo(project).isDir());
  EXPECT_TRUE(QDir(project).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));

  _fileSystem.failOn(FsOp::RemoveRecursively, project, std::errc::device_or_resource_busy);
  writeFile(project + "/c.jpg", "z");
  EXPECT_THROW(runUntilDone(AppPaths::prepareFreshProjectDirectory(project)), AppFileSystemException);
}

TEST_F(AppPathsTest, DeletesOnlyStrictlyInsideTheToolsRootAndNeverFails) {
  const QString root = data("pr_projects");
  const QString inside = root + "/pr_3";
  const QString outside = data("projects/fc_3");
  const QString sibling = data("pr_projects_old/pr_3");
  for (const QString& folder : {inside, outside, sibling}) writeFile(folder + "/f", "x");

  runUntilDone(AppPaths::deletePrProjectDirAtPathIfExists(outside));
  runUntilDone(AppPaths::deletePrProjectDirAtPathIfExists(root));
  runUntilDone(AppPaths::deletePrProjectDirAtPathIfExists(root + "/pr_3/../.."));
  runUntilDone(AppPaths::deletePrProjectDirAtPathIfExists(sibling));  // shares the root's text as a prefix
  EXPECT_TRUE(exists(outside));
  EXPECT_TRUE(exists(inside));
  EXPECT_TRUE(exists(sibling));

  _fileSystem.failOn(FsOp::RemoveRecursively, inside, std::errc::permission_denied);
  runUntilDone(AppPaths::deletePrProjectDataDirByIdIfExists(3));  // fails inside, reports success
  EXPECT_TRUE(exists(inside));
  _fileSystem.clearFaults();
  runUntilDone(AppPaths::deletePrProjectDataDirByIdIfExists(3));
  EXPECT_FALSE(exists(inside));
  EXPECT_TRUE(QFileInfo(root).isDir());
  runUntilDone(AppPaths::deletePrProjectDataDirByIdIfExists(3));  // already gone: success
}

TEST_F(AppPathsTest, NameBasedDeleteKeepsAFolderAnotherProjectShares) {
  const QString shared = data("projects/a_b");
  writeFile(shared + "/f", "x");
  std::vector<QString> asked;
  auto sharedWithAnother = [&asked](const QString& folder) -> QCoro::Task<bool> {
    asked.push_back(folder);
    co_return true;
  };
  runUntilDone(AppPaths::deleteFcProjectDataDirByNameIfExists(QStringLiteral("a/b"), sharedWithAnother));
  EXPECT_EQ(asked, std::vector<QString>{shared});
  EXPECT_TRUE(exists(shared));

  auto notShared = [](const QString&) -> QCoro::Task<bool> { co_return false; };
  runUntilDone(AppPaths::deleteFcProjectDataDirByNameIfExists(QStringLiteral("a:b"), notShared));
  EXPECT_FALSE(exists(shared));

  writeFile(shared + "/f", "x");
  runUntilDone(AppPaths::deleteFcProjectDataDirByNameIfExists(QStringLiteral("a b")));  // no answer: deleted
  EXPECT_FALSE(exists(shared));
}

TEST_F(AppPathsTest, MissingDocumentsRootFailsBuildersButNotDeletes) {
  resetAppDocumentsPathCache();
  _platformPaths.documents = std::unexpected(QStringLiteral("none"));
  _platformPaths.applicationSupport = std::unexpected(QStringLiteral("none"));
  EXPECT_THROW(runUntilDone(AppPaths::getDefaultOgpProjectsRoot()), AppFileSystemException);
  EXPECT_NO_THROW(runUntilDone(AppPaths::deleteOgpProjectDataDirByIdIfExists(1)));
  EXPECT_NO_THROW(runUntilDone(AppPaths::deleteOgpProjectDataDirByNameIfExists(QStringLiteral("x"))));
}

}  // namespace
}  // namespace persistence_test

// Pick projects on a database in a temporary folder: clamps, link rows, counts and the data folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "pick_photo/data/pp_project_folders.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pp_data_fixture.h"

namespace {

using pp_test::PpDataFixture;

// Repositories are made afresh on demand; what they share is the fixture's database and clock, so
// a second one sees what the first wrote.
class PpProjectRepositoryTest : public PpDataFixture {
 protected:
  PpProjectRepository repository() { return PpProjectRepository(database(), clock()); }
  // Reads the stored column directly, past the repository's own read rules, so a clamp made while
  // writing can be told from one made while reading.
  std::int64_t column(const char* name, std::int64_t projectId) {
    return queryInt(QStringLiteral("SELECT %1 FROM pp_projects WHERE id = %2").arg(QString::fromLatin1(name)).arg(projectId));
  }
};

TEST_F(PpProjectRepositoryTest, WritersClampPhasesCodesAndThumbnailEdges) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  PpProjectRepository projects = repository();
  // Phases and edges go to the nearest bound, so 7 becomes 3 and 100 becomes 500. Codes outside 0
  // to 5 fall back to 1 instead, so 9 does not become 5.
  const struct {
    std::int64_t given;
    std::int64_t stored;
  } phases[] = {{7, 3}, {-1, 0}, {2, 2}}, codes[] = {{9, 1}, {5, 5}, {0, 0}, {-1, 1}, {4, 4}},
    edges[] = {{100, 500}, {4001, 4000}, {800, 800}};
  for (const auto& c : phases) {
    await(projects.updatePickPhase(id, c.given));
    EXPECT_EQ(column("pick_phase", id), c.stored) << c.given;
  }
  for (const auto& c : codes) {
    // Pick and delivery links keep their codes in separate columns but follow the same rule, so
    // one table of codes serves both.
    await(projects.setRemotePickTokenValidity(id, c.given));
    await(projects.setRemoteDeliveryTokenValidity(id, c.given));
    EXPECT_EQ(column("remote_pick_token_validity", id), c.stored) << c.given;
    EXPECT_EQ(column("remote_delivery_token_validity", id), c.stored) << c.given;
  }
  for (const auto& c : edges) {
    await(projects.setRemotePickThumbMaxEdge(id, c.given));
    EXPECT_EQ(column("remote_pick_thumb_max_edge", id), c.stored) << c.given;
  }
  // Moving the clock first makes the stamp differ from the earlier writes, so the check shows that
  // a phase change renews `updated_at`.
  clock()->advanceBy(1000);
  await(projects.updatePickPhase(id, 1));
  EXPECT_EQ(column("updated_at", id), nowMs());
}

TEST_F(PpProjectRepositoryTest, ThumbnailEdgeReadsClampedWithFallbacks) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  PpProjectRepository projects = repository();
  // The stored values are SQL literals, so the inner quotes make text. Numeric text is read as its
  // number, and text that is no number gives the fallback 1280 rather than a bound.
  const struct {
    const char* stored;
    std::int64_t read;
  } cases[] = {{"100", 500}, {"9000", 4000}, {"'720'", 720}, {"'big'", 1280}, {"1280", 1280}};
  for (const auto& c : cases) {
    // Written by raw SQL because the repository's writer would clamp the value before it could be
    // read. Without a WHERE clause it hits the one project there is.
    exec(QStringLiteral("UPDATE pp_projects SET remote_pick_thumb_max_edge = %1").arg(QString::fromLatin1(c.stored)));
    EXPECT_EQ(await(projects.getRemotePickThumbMaxEdge(id)), c.read) << c.stored;
  }
  // A project that does not exist reads as the same fallback and does not fail.
  EXPECT_EQ(await(projects.getRemotePickThumbMaxEdge(id + 1)), 1280);
}

TEST_F(PpProjectRepositoryTest, LinkRowsReadByTheRowRule) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  PpProjectRepository projects = repository();
  // Token and expiry are written together and the validity code separately, so the row read below
  // joins the results of two calls.
  await(projects.setRemotePickToken(id, QStringLiteral("tok"), 99));
  await(projects.setRemoteDeliveryToken(id, QStringLiteral("dtok"), std::nullopt));
  await(projects.setRemotePickTokenValidity(id, 3));
  RemotePickTokenRow pick = await(projects.getRemotePickTokenRow(id));
  EXPECT_EQ(pick.token, QStringLiteral("tok"));
  EXPECT_EQ(pick.expiresAt, 99);
  EXPECT_EQ(pick.validity, 3);
  RemoteDeliveryTokenRow delivery = await(projects.getRemoteDeliveryTokenRow(id));
  EXPECT_EQ(delivery.token, QStringLiteral("dtok"));
  EXPECT_EQ(delivery.expiresAt, std::nullopt);
  EXPECT_EQ(delivery.validity, 4);  // the column default
  // The expiry can be changed alone, for a link that was set without one.
  await(projects.setRemoteDeliveryTokenExpiresAt(id, 77));
  EXPECT_EQ(await(projects.getRemoteDeliveryTokenRow(id)).expiresAt, 77);

  // Older rows may hold other types.
  const struct {
    // The first three fields are SQL literals to store, the last three the values expected back.
    // Each column is judged by itself, so an unusable token does not spoil a good expiry next to
    // it.
    const char* token;
    const char* expiry;
    const char* validity;
    std::optional<QString> readToken;
    std::optional<std::int64_t> readExpiry;
    std::int64_t readValidity;
  } stored[] = {
      {"''", "'123'", "'5'", std::nullopt, 123, 5},
      {"x'3432'", "'soon'", "'x'", std::nullopt, std::nullopt, 1},  // a blob token is no text
      {"'t'", "NULL", "6", QStringLiteral("t"), std::nullopt, 1},
      {"NULL", "12", "-2", std::nullopt, 12, 1},
  };
  for (const auto& s : stored) {
    // Raw SQL gets past the writer, which would already have turned codes such as 6 and -2 into 1.
    // Here the reading side has to do it.
    exec(QStringLiteral("UPDATE pp_projects SET remote_pick_token = %1, remote_pick_token_expires_at = %2, "
                        "remote_pick_token_validity = %3")
             .arg(QString::fromLatin1(s.token), QString::fromLatin1(s.expiry), QString::fromLatin1(s.validity)));
    pick = await(projects.getRemotePickTokenRow(id));
    EXPECT_EQ(pick.token, s.readToken) << s.token;
    EXPECT_EQ(pick.expiresAt, s.readExpiry) << s.expiry;
    EXPECT_EQ(pick.validity, s.readValidity) << s.validity;
    // The getter for the code alone must agree with the full row, or two callers would see
    // different validities for one link.
    EXPECT_EQ(await(projects.getRemotePickTokenValidity(id)), s.readValidity);
  }
  // A missing project gives an empty row with code 1 instead of an error, so callers cannot tell
  // it from a project without a link.
  const RemotePickTokenRow missing = await(projects.getRemotePickTokenRow(id + 1));
  EXPECT_EQ(missing.token, std::nullopt);
  EXPECT_EQ(missing.expiresAt, std::nullopt);
  EXPECT_EQ(missing.validity, 1);
}

// Null, empty and missing all read as none, so callers have one case to handle for an unset root.
TEST_F(PpProjectRepositoryTest, DeliveryRootIsNoneWhenMissingNullOrEmpty) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  PpProjectRepository projects = repository();
  EXPECT_EQ(await(projects.getRemoteDeliveryRootPath(id)), std::nullopt);
  await(projects.setRemoteDeliveryRootPath(id, QString()));
  // A null and an empty QString compare equal, so this line accepts either in the column; the read
  // after it must give none for both.
  EXPECT_EQ(queryText(QStringLiteral("SELECT remote_delivery_root_path FROM pp_projects")), QString());
  EXPECT_EQ(await(projects.getRemoteDeliveryRootPath(id)), std::nullopt);
  await(projects.setRemoteDeliveryRootPath(id, QStringLiteral("/out")));
  EXPECT_EQ(await(projects.getRemoteDeliveryRootPath(id)), QStringLiteral("/out"));
  EXPECT_EQ(await(projects.getRemoteDeliveryRootPath(id + 1)), std::nullopt);
}

TEST_F(PpProjectRepositoryTest, StatsCountStatusOneRowsInEveryPickMode) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  const std::int64_t other = addProject(QStringLiteral("q"));
  // A settings row with another pick mode is present to show that the mode does not change what
  // counts as selected.
  exec(QStringLiteral("INSERT INTO pp_project_settings (project_id, pick_mode) VALUES (%1, 1)").arg(id));
  addImage(id, QStringLiteral("a.jpg"), 1);
  addImage(id, QStringLiteral("b.jpg"), 0, 5);     // starred, not selected
  addImage(id, QStringLiteral("c.jpg"), 0, 0, 1);  // flagged, not selected
  // Status 2 counts as a photo but not as selected, so the test is for exactly 1 and not for any
  // nonzero status. The totals are four photos and one selected.
  addImage(id, QStringLiteral("d.jpg"), 2);
  addImage(other, QStringLiteral("e.jpg"), 1);
  clock()->advanceBy(5000);
  await(repository().updateProjectStats(id));
  const std::optional<PpProject> project = await(repository().getProject(id));
  ASSERT_TRUE(project);
  EXPECT_EQ(project->imageCount, 4);
  EXPECT_EQ(project->selectedCount, 1);
  EXPECT_EQ(column("updated_at", id), nowMs());
  // The other project has a selected photo too, yet its stored count stays 0: the recount touches
  // the given project alone and does not run by itself on insert.
  EXPECT_EQ(column("image_count", other), 0);
}

TEST_F(PpProjectRepositoryTest, CreatedProjectsHaveThreeDayLinksAnIdFolderAndComeNewestFirst) {
  PpProjectRepository projects = repository();
  const std::int64_t first = await(projects.createProject(QStringLiteral("婚礼"), QStringLiteral("/photos/a"), 12));
  // The step gives the two projects different creation times, on which the newest-first order
  // rests.
  clock()->advanceBy(10);
  const std::int64_t second = await(projects.createProject(QStringLiteral("b"), QStringLiteral("/photos/b"), std::nullopt));
  // Creation writes code 1 for both links. For delivery that differs from the column default of 4,
  // which a row inserted without it would get.
  EXPECT_EQ(column("remote_pick_token_validity", first), 1);
  EXPECT_EQ(column("remote_delivery_token_validity", first), 1);
  // The data folder is named by id and made together with its watermark folder at creation; no
  // folder with the project's name appears.
  EXPECT_TRUE(QFileInfo(ppFolder(QStringLiteral("pp_%1/watermark").arg(first))).isDir());
  EXPECT_FALSE(QFileInfo(ppFolder(QStringLiteral("婚礼"))).exists());
  const std::vector<PpProject> all = await(projects.getAllProjects());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, second);
  EXPECT_EQ(all[1].presetId, 12);
  EXPECT_EQ(all[1].path, QStringLiteral("/photos/a"));
  EXPECT_EQ(all[0].presetId, std::nullopt);
  EXPECT_EQ(all[1].createdAt, nowMs() - 10);

  clock()->advanceBy(10);
  // Renaming changes the row and its `updated_at` but moves nothing on disk, which works because
  // the folder name comes from the id.
  await(projects.renameProject(first, QStringLiteral("新名")));
  EXPECT_EQ(await(projects.getProject(first))->name, QStringLiteral("新名"));
  EXPECT_EQ(column("updated_at", first), nowMs());
  EXPECT_TRUE(QFileInfo(ppFolder(QStringLiteral("pp_%1").arg(first))).isDir());  // folders keep their names
}

// Whether a name folder is removed depends on the projects already in the table. One that an older
// project resolves to is in use and stays, and one without such a project is cleared so that old
// files do not pass to the new project.
TEST_F(PpProjectRepositoryTest, CreatingRemovesALeftoverNameFolderButKeepsOneAnOlderProjectUses) {
  // A leftover of an earlier project of the same name: no project resolves to it.
  writeFile(ppFolder(QStringLiteral("a/watermark/wm_custom.png")), "old");
  await(repository().createProject(QStringLiteral("a"), QStringLiteral("/photos/a"), std::nullopt));
  EXPECT_FALSE(QFileInfo(ppFolder(QStringLiteral("a"))).exists());

  // An older project "b" still keeps its data in the name-based folder (it has no id-based one).
  const std::int64_t older = addProject(QStringLiteral("b"));
  writeFile(ppFolder(QStringLiteral("b/watermark/wm_custom.png")), "older");
  const std::int64_t newer = await(repository().createProject(QStringLiteral("b"), QStringLiteral("/photos/b2"), std::nullopt));
  EXPECT_EQ(readFile(ppFolder(QStringLiteral("b/watermark/wm_custom.png"))), "older");
  EXPECT_TRUE(QFileInfo(ppFolder(QStringLiteral("pp_%1/watermark").arg(newer))).isDir());
  // The older project is not moved to an id folder on the way.
  EXPECT_FALSE(QFileInfo(ppFolder(QStringLiteral("pp_%1").arg(older))).exists());
}

TEST_F(PpProjectRepositoryTest, DeletingRemovesTheRowsAndFoldersButNotAFolderAnotherProjectUses) {
  PpProjectRepository projects = repository();
  // The result is the number of projects removed, so an unknown id gives 0 and no error.
  EXPECT_EQ(await(projects.deleteProject(404)), 0);

  const std::int64_t doomed = await(projects.createProject(QStringLiteral("c"), QStringLiteral("/photos/c"), std::nullopt));
  // Written after the creation, since creating the project would have removed a leftover folder of
  // that name.
  writeFile(ppFolder(QStringLiteral("c/leftover.txt")), "x");  // this project's older name-based folder
  addImage(doomed, QStringLiteral("a.jpg"));
  EXPECT_EQ(await(projects.deleteProject(doomed)), 1);
  EXPECT_FALSE(QFileInfo(ppFolder(QStringLiteral("pp_%1").arg(doomed))).exists());
  EXPECT_FALSE(QFileInfo(ppFolder(QStringLiteral("c"))).exists());
  // The photo rows go with the project, although the test deletes just the project.
  EXPECT_EQ(count(QStringLiteral("pp_images")), 0);

  // Two projects named "d": the older one's data lives in the name-based folder.
  const std::int64_t older = addProject(QStringLiteral("d"));
  writeFile(ppFolder(QStringLiteral("d/watermark/wm_custom.png")), "older");
  const std::int64_t newer = await(projects.createProject(QStringLiteral("d"), QStringLiteral("/photos/d2"), std::nullopt));
  // The newer project's name also leads to folder "d", but the older one still resolves to it, so
  // the deletion must leave it alone.
  EXPECT_EQ(await(projects.deleteProject(newer)), 1);
  EXPECT_EQ(readFile(ppFolder(QStringLiteral("d/watermark/wm_custom.png"))), "older");
  // The second argument is the project to leave out of the search. With none left out, the older
  // project is found as the folder's user; with that one left out, nobody is.
  EXPECT_TRUE(await(projects.isFolderOfOtherProject(ppFolder(QStringLiteral("d")), std::nullopt)));
  EXPECT_FALSE(await(projects.isFolderOfOtherProject(ppFolder(QStringLiteral("d")), older)));

  // A missing id touches no folder.
  writeFile(ppFolder(QStringLiteral("pp_999/keep.txt")), "x");
  // Without a row there is no project to clean up after, so a folder that happens to carry the
  // id's name keeps its files.
  EXPECT_EQ(await(projects.deleteProject(999)), 0);
  EXPECT_TRUE(QFileInfo(ppFolder(QStringLiteral("pp_999/keep.txt"))).exists());
}

TEST_F(PpProjectRepositoryTest, DataFoldersPreferTheIdFolderThenAnOlderNameFolder) {
  // The slash in the name cannot be part of a folder name and becomes an underscore, so the name
  // folder for this project is "婚_礼". It is chosen when it exists and the id folder does not; with
  // neither there, the id folder is the answer.
  const struct {
    const char* existing;  // the folder made before asking; "" for none
    const char* resolved;
  } cases[] = {{"", "pp_5"}, {"婚_礼", "婚_礼"}, {"pp_5", "pp_5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.existing);
    // The root is cleared between cases, so that a folder made for one does not decide the next.
    QDir(ppRoot()).removeRecursively();
    if (*c.existing) makeFolder(ppFolder(QString::fromUtf8(c.existing)));
    const QString expected = ppFolder(QString::fromUtf8(c.resolved));
    EXPECT_EQ(await(pp_folders::projectDataDir(5, QStringLiteral("婚/礼"))), expected);
    EXPECT_EQ(await(pp_folders::projectWatermarkDir(5, QStringLiteral("婚/礼"))), expected + QStringLiteral("/watermark"));
    // Asking for a path must not create it: a folder made by a mere lookup would change which one
    // the next lookup finds.
    EXPECT_FALSE(QFileInfo::exists(expected + QStringLiteral("/watermark")));  // nothing is created
  }
  // Preset watermarks lie beside the projects folder rather than in it, and are found by preset id
  // alone.
  EXPECT_EQ(await(pp_folders::presetWatermarkDir(3)), appDataDir() + QStringLiteral("/pp_pick_preset_watermark/3"));
}

}  // namespace

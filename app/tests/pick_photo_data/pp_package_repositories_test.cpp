// The package tables, the templates with their categories and the photo rows on a database in a temporary
// folder.
#include <gtest/gtest.h>

#include "pick_photo/data/pp_global_default_upsell_package_repository.h"
#include "pick_photo/data/pp_image_repository.h"
#include "pick_photo/data/pp_project_upsell_package_repository.h"
#include "pick_photo/data/pp_upsell_template_repository.h"
#include "pp_data_fixture.h"

namespace {

using pp_test::PpDataFixture;

using PackageRepositories = PpDataFixture;

// Fills the fields the list test compares and leaves the rest at their defaults. One service is
// the digits "12", which must come back as text and not as a number after the trip through JSON.
PpProjectUpsellPackage projectPackage(std::int64_t projectId, const QString& name, std::int64_t sortOrder) {
  PpProjectUpsellPackage package;
  package.projectId = projectId;
  package.name = name;
  package.sortOrder = sortOrder;
  package.photoCount = 3;
  package.priceCents = 990;
  package.services = {QStringLiteral("相册"), QStringLiteral("12")};
  return package;
}

// B and C share sort order 4 and A has 0 but is inserted second, so the expected order A, B, C
// needs the sort order first and the id as tie-breaker.
TEST_F(PackageRepositories, ProjectPackagesListBySortOrderThenIdAndRoundTrip) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  const std::int64_t other = addProject(QStringLiteral("q"));
  PpProjectUpsellPackageRepository packages(database());
  EXPECT_EQ(await(packages.nextSortOrder(project)), 0);
  const std::int64_t b = await(packages.insert(projectPackage(project, QStringLiteral("B"), 4)));
  const std::int64_t a = await(packages.insert(projectPackage(project, QStringLiteral("A"), 0)));
  const std::int64_t c = await(packages.insert(projectPackage(project, QStringLiteral("C"), 4)));
  // The other project's order 9 must not leak into the next value, which stays 4 + 1 = 5 for the
  // first project.
  await(packages.insert(projectPackage(other, QStringLiteral("X"), 9)));
  EXPECT_EQ(await(packages.nextSortOrder(project)), 5);
  std::vector<PpProjectUpsellPackage> listed = await(packages.listByProject(project));
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ((std::vector<std::int64_t>{listed[0].id, listed[1].id, listed[2].id}), (std::vector<std::int64_t>{a, b, c}));
  EXPECT_EQ(listed[0].services, (QStringList{QStringLiteral("相册"), QStringLiteral("12")}));

  // `listed[1]` is B, the row that is updated, read back as a whole and then deleted.
  PpProjectUpsellPackage changed = listed[1];
  // An empty service list is stored as NULL rather than as an empty JSON array, which the raw
  // query checks.
  changed.services.clear();
  changed.strikePriceCents = 1500;
  changed.isRequired = 1;
  await(packages.update(changed));
  EXPECT_EQ(await(packages.getById(b)), changed);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT services_json IS NULL FROM pp_project_upsell_package WHERE id = %1").arg(b)), 1);
  await(packages.deleteById(b));
  EXPECT_EQ(await(packages.getById(b)), std::nullopt);
  // A, C and the other project's X remain.
  EXPECT_EQ(count(QStringLiteral("pp_project_upsell_package")), 3);
}

// Preset packages are written to one table and copied to another, so the project table must be
// empty before the copy and the preset's own two rows must still be there after it.
TEST_F(PackageRepositories, PresetPackagesKeepTheirOwnTableAndCopyIntoAProject) {
  const std::int64_t preset = addPreset(QStringLiteral("x"));
  const std::int64_t project = addProject(QStringLiteral("p"));
  PpGlobalDefaultUpsellPackageRepository defaults(database());
  EXPECT_EQ(await(defaults.nextSortOrder(preset)), 0);
  addPresetPackage(preset, QStringLiteral("A"), 0);
  addPresetPackage(preset, QStringLiteral("B"), 4, 1, 1);
  // The next order is the highest plus one, not the number of rows: orders 0 and 4 give 5.
  EXPECT_EQ(await(defaults.nextSortOrder(preset)), 5);
  EXPECT_EQ(count(QStringLiteral("pp_project_upsell_package")), 0);
  await(defaults.copyPresetPackagesToProject(preset, project));
  const auto copies = await(PpProjectUpsellPackageRepository(database()).listByProject(project));
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[1].name, QStringLiteral("B"));
  EXPECT_EQ(copies[1].sortOrder, 4);
  EXPECT_EQ(copies[1].isRequired, 1);
  // 2000 is the strike price the fixture gives its preset packages, so this shows the copy carries
  // it over.
  EXPECT_EQ(copies[1].strikePriceCents, 2000);
  EXPECT_EQ(await(defaults.listByPickPresetId(preset)).size(), 2u);
}

// Templates are ordered by their last change, newest first, so the manual clock moves between
// writes to keep their times apart.
TEST_F(PackageRepositories, TemplatesSortByLastChangeAndOutliveTheirCategory) {
  PpUpsellTemplateRepository templates(database(), clock());
  const std::int64_t first = await(templates.insertCategory(QStringLiteral("婚纱")));
  const std::int64_t second = await(templates.insertCategory(QStringLiteral("写真")));
  std::vector<PpUpsellTemplateCategory> categories = await(templates.listCategories());
  ASSERT_EQ(categories.size(), 2u);
  EXPECT_EQ(categories[0].sortOrder, 0);
  EXPECT_EQ(categories[1].sortOrder, 1);
  // New categories were numbered 0 and 1 in order of insertion; -1 puts the second one ahead and
  // shows that negative orders are kept.
  categories[1].sortOrder = -1;
  await(templates.updateCategory(categories[1]));
  EXPECT_EQ(await(templates.listCategories())[0].id, second);

  const std::int64_t older = await(templates.insertTemplate(first, QStringLiteral("加 5 张"), 5, 2500, {}, std::nullopt));
  clock()->advanceBy(100);
  const std::int64_t newer =
      await(templates.insertTemplate(second, QStringLiteral("相册"), 0, 9900, {QStringLiteral("精装")}, 12000));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT services_json IS NULL FROM pp_upsell_template WHERE id = %1").arg(older)), 1);
  std::vector<PpUpsellTemplate> all = await(templates.listTemplates());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, newer);
  // The clock stands still unless a test moves it, so the stored time equals `nowMs()` exactly.
  EXPECT_EQ(all[0].createdAt, nowMs());
  EXPECT_EQ(all[0].strikePriceCents, 12000);
  EXPECT_EQ(await(templates.listTemplates(first)).size(), 1u);

  clock()->advanceBy(100);
  // `all[1]` is the older template. Updating it stamps a new change time, which moves it to the
  // front.
  PpUpsellTemplate touched = all[1];
  touched.name = QStringLiteral("加 6 张");
  await(templates.updateTemplate(touched));
  all = await(templates.listTemplates());
  EXPECT_EQ(all[0].id, older);
  EXPECT_EQ(all[0].updatedAt, nowMs());
  // The creation time survives the update: two steps of 100 have passed since the insert.
  EXPECT_EQ(all[0].createdAt, nowMs() - 200);

  // Deleting a category keeps its templates and clears their category id. The older template,
  // still in front, belonged to the deleted one.
  await(templates.deleteCategory(first));
  EXPECT_EQ(await(templates.listCategories()).size(), 1u);
  all = await(templates.listTemplates());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].categoryId, std::nullopt);
  await(templates.deleteTemplate(newer));
  EXPECT_EQ(await(templates.listTemplates()).size(), 1u);
}

TEST_F(PackageRepositories, PhotosReadInOrderAndKeepTheirMarksAsWritten) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  PpImageRepository images(database());
  std::vector<PpImage> batch;
  for (const char* name : {"b.jpg", "a10.jpg", "a2.jpg"}) {
    PpImage image;
    image.projectId = project;
    image.name = QString::fromLatin1(name);
    image.path = QStringLiteral("/p/") + image.name;
    image.width = 500;
    image.height = 400;
    // The photos are inserted with a status already set, and with one common creation time.
    image.status = 1;
    image.createdAt = 10;
    // Set on purpose to show that the batch insert does not store a retouched path: it reads back
    // as none, and a separate update writes it.
    image.retouchedPath = QStringLiteral("/never/written");
    batch.push_back(image);
  }
  await(images.insertImages(batch));
  // The first entry is reused for a single insert. Its new name puts it last in the name order,
  // while creation time 5 against 10 puts it first among the covers.
  batch[0].name = QStringLiteral("z.jpg");
  batch[0].tags = QStringLiteral("好,坏");
  batch[0].createdAt = 5;
  const std::int64_t single = await(images.insertImage(batch[0]));
  std::vector<PpImage> listed = await(images.getProjectImages(project));
  ASSERT_EQ(listed.size(), 4u);
  // Text comparison puts "a10" before "a2" because the character 1 sorts before 2; a numeric order
  // would swap them.
  EXPECT_EQ(listed[0].name, QStringLiteral("a10.jpg"));  // the database's text order
  EXPECT_EQ(listed[1].name, QStringLiteral("a2.jpg"));
  EXPECT_EQ(listed[3].id, single);
  EXPECT_EQ(listed[3].tags, QStringLiteral("好,坏"));
  EXPECT_EQ(listed[0].retouchedPath, std::nullopt);
  EXPECT_EQ(listed[0].width, 500);

  // These writers pass values through without a clamp, unlike the project writers for phases and
  // link codes, so 7 and 9 must come back as they are.
  await(images.updateImageStatus(single, 7));
  await(images.updateImageStars(single, 9));
  await(images.updateImageFlag(single, 2));
  await(images.updateImageRecommended(single, 1));
  // A missing value clears the column: the tags written at insert read back as none, while the
  // remark is set by the same call.
  await(images.updateImageTagsAndRemark(single, std::nullopt, QStringLiteral("修一下")));
  await(images.updateImageRetouchedPath(single, QStringLiteral("/p/.vexilo_cache/1/z.jpg")));
  const std::optional<PpImage> read = await(images.getImageById(single));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, 7);  // stored unchanged
  EXPECT_EQ(read->stars, 9);
  EXPECT_EQ(read->flag, 2);
  EXPECT_EQ(read->recommended, 1);
  EXPECT_EQ(read->tags, std::nullopt);
  EXPECT_EQ(read->remark, QStringLiteral("修一下"));
  EXPECT_EQ(read->retouchedPath, QStringLiteral("/p/.vexilo_cache/1/z.jpg"));

  // An id without photos still gets an entry with an empty list, so callers can tell it was asked
  // for.
  const auto covers = await(images.getProjectsImagesLimit({project, project + 1}));
  EXPECT_EQ(covers.value(project).size(), 4u);
  EXPECT_EQ(covers.value(project).front().id, single);  // the earliest created
  EXPECT_TRUE(covers.contains(project + 1));
  EXPECT_TRUE(covers.value(project + 1).empty());
  await(images.deleteImage(single));
  EXPECT_EQ(await(images.getImageById(single)), std::nullopt);
}

TEST_F(PackageRepositories, CoversHoldAtMostNinePhotosByCreationTime) {
  const std::int64_t project = addProject(QStringLiteral("p"));
  std::vector<PpImage> batch(12);
  for (std::size_t i = 0; i < batch.size(); ++i) {
    batch[i].projectId = project;
    batch[i].name = QStringLiteral("%1.jpg").arg(i);
    batch[i].path = batch[i].name;
    // Creation times fall from 100 to 89 as the ids rise, so picking by id would give other
    // photos. The nine earliest are 89 to 97, and 98 to 100 are left out.
    batch[i].createdAt = 100 - static_cast<std::int64_t>(i);
  }
  PpImageRepository images(database());
  await(images.insertImages(batch));
  const auto covers = await(images.getProjectsImagesLimit({project}));
  ASSERT_EQ(covers.value(project).size(), 9u);
  EXPECT_EQ(covers.value(project).front().createdAt, 89);
  EXPECT_EQ(covers.value(project).back().createdAt, 97);
}

}  // namespace

// AI repaint edits: reference paths both ways, patch files named by their bytes, restores, removals that
// keep or delete patches, and patch paths that would lead out of the project.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ogp_data_fixture.h"
#include "optimal_group_photo/data/ogp_ai_inpaint_edit_repository.h"
#include "optimal_group_photo/data/ogp_project_files.h"
#include "service/ai_image/ai_image_response_parser.h"

namespace {

using ogp_test::OgpDataFixture;

TEST(OgpAiInpaintReferenceCodecTest, EncodesAndDecodesBothWays) {
  using Codec = OgpAiInpaintReferenceCodec;
  // Entries are trimmed and blank ones dropped before the form is chosen. One path remains of the
  // three here, so it is stored as plain text; two or more become a JSON array.
  EXPECT_EQ(Codec::encode({QStringLiteral("  /r/a.jpg "), QString(), QStringLiteral("   ")}), QStringLiteral("/r/a.jpg"));
  EXPECT_EQ(Codec::encode({}), std::nullopt);
  EXPECT_EQ(Codec::encode({QStringLiteral("/a"), QStringLiteral("/b")}), QStringLiteral("[\"/a\",\"/b\"]"));

  struct Case {
    const char* label;
    // std::nullopt stands for a NULL column, as opposed to an empty text.
    std::optional<QString> stored;
    QStringList paths;
  };
  // A leading bracket alone does not make a list: "[/a" and "[1]x" do not parse as JSON arrays, so
  // the whole text is taken as one path. Blank and null entries of a real array disappear.
  const std::vector<Case> cases{
      {"array with blanks, null and empty", QStringLiteral("[\"/a\", \"  /b \", null, \"\"]"), {"/a", "/b"}},
      {"bracket that is not JSON", QStringLiteral("[/a"), {"[/a"}},
      {"JSON that is not an array", QStringLiteral("[1]x"), {"[1]x"}},
      {"plain path", QStringLiteral(" /a/b.jpg "), {"/a/b.jpg"}},
      {"NULL", std::nullopt, {}},
      {"empty", QString(), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Codec::decode(c.stored), c.paths) << c.label;
  const QStringList two{QStringLiteral("/a"), QStringLiteral("/b")};
  EXPECT_EQ(Codec::decode(Codec::encode(two)), two);
}

TEST(OgpProjectFilesTest, PatchNamesAndSafeJoins) {
  // The extension is normalised before it enters the name: ".WEBP" loses its dot and its capitals,
  // giving ai_inpaint_17.webp.
  EXPECT_EQ(ogpAiInpaintPatchRelPath(17, QStringLiteral(".WEBP")), QStringLiteral(".ogp_preview/patches/ai_inpaint_17.webp"));
  struct Case {
    const char* label;
    QByteArray bytes;
    const char* extension;
  };
  // Byte strings containing zero bytes need the explicit length, since QByteArray would otherwise
  // stop at the first one. A RIFF header without the WebP mark is not enough for webp, and
  // anything unrecognised falls back to jpg.
  const std::vector<Case> cases{{"JPEG", QByteArray("\xFF\xD8\xFF\xE0", 4), "jpg"},
                                {"PNG", QByteArray("\x89PNG\r\n\x1a\n....", 12), "png"},
                                {"WebP", QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), "webp"},
                                {"RIFF without WebP", QByteArray("RIFF\x10\0\0\0WAVE", 12), "jpg"},
                                {"unknown", QByteArray("GIF89a"), "jpg"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ogpAiInpaintPatchRelPath(17, aiImageFileExtension(c.bytes)),
              QStringLiteral(".ogp_preview/patches/ai_inpaint_17.") + QLatin1String(c.extension))
        << c.label;
  }

  EXPECT_EQ(ogpProjectFilePath(QStringLiteral("/p/ogp_1"), QStringLiteral("a/./b.jpg")), QStringLiteral("/p/ogp_1/a/b.jpg"));
  // "a/../../x.jpg" begins inside the project and leaves it after the second "..". An empty path
  // names the project folder itself and is refused like the others.
  for (const char* unsafe : {"../x.jpg", "a/../../x.jpg", "/etc/x.jpg", "..", ""}) {
    EXPECT_EQ(ogpProjectFilePath(QStringLiteral("/p/ogp_1"), QLatin1String(unsafe)), std::nullopt) << unsafe;
  }
}

// Links inside the project are followed as the system follows them: one that leads out of the project (or
// out of its cache) is refused, and a link that is the file itself names the link.
TEST(OgpProjectFilesTest, PathsThroughLinksAreResolvedBeforeTheyCount) {
  // Links are resolved against the file system, so this needs real folders and files rather than
  // made-up paths.
  QTemporaryDir sandbox;
  ASSERT_TRUE(sandbox.isValid());
  const QString project = sandbox.filePath(QStringLiteral("ogp_1"));
  const QString cache = project + QStringLiteral("/cache");
  const QString outside = sandbox.filePath(QStringLiteral("elsewhere"));
  for (const QString& dir : {cache, outside + QStringLiteral("/sub")}) ASSERT_TRUE(QDir().mkpath(dir));
  // x.jpg exists in the project, in the cache and outside. A purely textual clean-up of
  // "sublnk/../x.jpg" would therefore land on an existing file inside, while following the link
  // first leads to elsewhere/x.jpg.
  for (const QString& file : {outside + QStringLiteral("/x.jpg"), cache + QStringLiteral("/a.jpg"),
                              cache + QStringLiteral("/x.jpg"), project + QStringLiteral("/x.jpg")}) {
    QFile touched(file);
    ASSERT_TRUE(touched.open(QIODevice::WriteOnly));
  }
  // The same three links are made in both folders, because one function guards the project and the
  // other its cache.
  for (const QString& at : {project, cache}) {
    ASSERT_TRUE(QFile::link(outside, at + QStringLiteral("/lnk")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/sub"), at + QStringLiteral("/sublnk")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/x.jpg"), at + QStringLiteral("/filelnk.jpg")));
  }

  // Shared by two tables: relative holds a path below the project in the first and a full path in
  // the second.
  struct Case {
    const char* label;
    QString relative;
    std::optional<QString> expected;
  };
  const std::vector<Case> joins{
      {"through a link to an outside folder", QStringLiteral("lnk/x.jpg"), std::nullopt},
      {"\"..\" after a link", QStringLiteral("sublnk/../x.jpg"), std::nullopt},
      {"a link to an outside file", QStringLiteral("filelnk.jpg"), project + QStringLiteral("/filelnk.jpg")},
      {"a file not written yet", QStringLiteral(".ogp_preview/patches/p.jpg"),
       project + QStringLiteral("/.ogp_preview/patches/p.jpg")},
  };
  for (const Case& c : joins) EXPECT_EQ(ogpProjectFilePath(project, c.relative), c.expected) << c.label;

  // Refusal is an empty string here, not std::nullopt, so every row must carry a value. A missing
  // file also gives the empty string, whereas the join above accepts a file that is not written
  // yet.
  const std::vector<Case> cacheDeletes{
      {"through a link to an outside folder", cache + QStringLiteral("/lnk/x.jpg"), QString()},
      {"\"..\" after a link", cache + QStringLiteral("/sublnk/../x.jpg"), QString()},
      {"a link to an outside file", cache + QStringLiteral("/filelnk.jpg"), cache + QStringLiteral("/filelnk.jpg")},
      {"a working copy in the cache", cache + QStringLiteral("/a.jpg"), cache + QStringLiteral("/a.jpg")},
      {"gone already", cache + QStringLiteral("/gone.jpg"), QString()},
  };
  // Dereferences expected without a check, which relies on the rows above all holding a value.
  for (const Case& c : cacheDeletes) EXPECT_EQ(ogpProjectCacheFileToDelete(project, c.relative), *c.expected) << c.label;
}

class OgpAiInpaintEditRepositoryTest : public OgpDataFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first; the repository is then built on its database and clock, and the
    // photo needs the project's id.
    OgpDataFixture::SetUp();
    _edits = std::make_unique<OgpAiInpaintEditRepository>(database(), clock());
    _project = addProject(QStringLiteral("p"));
    _image = addImage(_project, QStringLiteral("/a.jpg"));
    _folder = folder(QStringLiteral("ogp_1"));
    ASSERT_TRUE(QDir().mkpath(_folder));
  }

  // Fills some of the crop fields with values that differ from each other, so a mixed-up column
  // shows when the row is read back. The bytes decide the patch's extension.
  std::int64_t insert(const QByteArray& bytes, std::int64_t blendSeq = 1) {
    bridge::OgpAiInpaintCropContext crop;
    crop.crop_left = 5;
    crop.crop_width = 100;
    crop.selection_top = 7.5;
    crop.upload_scale = 0.5;
    crop.upload_patch_width = 64;
    crop.api_output_height = 1024;
    return await(_edits->insert(_project, _image, blendSeq, crop, QStringLiteral("去掉路人"),
                                {QStringLiteral("/r/1.jpg"), QStringLiteral("/r/2.jpg")}, bytes, _folder));
  }
  // Creates an empty file together with its parent folders; enough where a test asks merely
  // whether the file still exists.
  static void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  std::unique_ptr<OgpAiInpaintEditRepository> _edits;
  std::int64_t _project = 0;
  std::int64_t _image = 0;
  QString _folder;
};

TEST_F(OgpAiInpaintEditRepositoryTest, InsertStoresTheRowAndAPatchNamedByItsBytes) {
  // SQLite gives an AUTOINCREMENT table the stored seq plus one, so 16 makes the next id 17. The
  // update has no effect while the table has no sequence row; the insert that follows covers that
  // case and adds nothing otherwise.
  exec(QStringLiteral("UPDATE sqlite_sequence SET seq = 16 WHERE name = 'ogp_ai_inpaint_edits'"));
  exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT 'ogp_ai_inpaint_edits', 16 WHERE NOT EXISTS "
                      "(SELECT 1 FROM sqlite_sequence WHERE name = 'ogp_ai_inpaint_edits')"));
  const QByteArray webp("RIFF\x10\0\0\0WEBPVP8 data", 20);
  const std::int64_t id = insert(webp, 4);
  // Fatal, because the file name below has the id written into it.
  ASSERT_EQ(id, 17);
  const QString file = _folder + QStringLiteral("/.ogp_preview/patches/ai_inpaint_17.webp");
  QFile patch(file);
  ASSERT_TRUE(patch.open(QIODevice::ReadOnly));
  EXPECT_EQ(patch.readAll(), webp);
  const OgpAiInpaintEdit edit = *await(_edits->editById(id));
  EXPECT_EQ(edit.patchRelPath, QStringLiteral(".ogp_preview/patches/ai_inpaint_17.webp"));
  EXPECT_EQ(edit.blendSeq, 4);
  EXPECT_EQ(edit.cropLeft, 5);
  EXPECT_EQ(edit.selectionTop, 7.5);
  EXPECT_EQ(edit.uploadScale, 0.5);
  EXPECT_EQ(edit.uploadPatchWidth, 64);
  EXPECT_EQ(edit.apiOutputHeight, 1024);
  EXPECT_EQ(edit.prompt, QStringLiteral("去掉路人"));
  EXPECT_EQ(edit.referencePaths, (QStringList{"/r/1.jpg", "/r/2.jpg"}));
  // Exact equality is possible because the repository takes its time from the fixture's clock.
  EXPECT_EQ(edit.updatedAt, nowMs());

  // Unrecognised bytes are stored all the same, under the fallback extension jpg.
  const std::int64_t other = insert(QByteArray("GIF89a"));
  EXPECT_TRUE(QFile::exists(_folder + QStringLiteral("/.ogp_preview/patches/ai_inpaint_%1.jpg").arg(other)));
  EXPECT_TRUE(await(_edits->imageHasEdits(_image)));
  EXPECT_FALSE(await(_edits->imageHasEdits(_image + 1)));
  EXPECT_EQ(await(_edits->imageIdsWithEditsInProject(_project)), (QSet<std::int64_t>{_image}));
}

TEST_F(OgpAiInpaintEditRepositoryTest, ColumnsLeftOutReadTheirDefaults) {
  // Written through the fixture's helper instead of the repository's insert, so the columns really
  // are left out of the row.
  const std::int64_t id = addAiEdit(_image, 3);  // no upload values, no references
  const OgpAiInpaintEdit edit = *await(_edits->editById(id));
  EXPECT_EQ(edit.uploadScale, 1.0);
  EXPECT_EQ(edit.uploadPatchWidth, 0);
  EXPECT_TRUE(edit.referencePaths.isEmpty());
  EXPECT_EQ(edit.selectionWidth, 3.0);
}

TEST_F(OgpAiInpaintEditRepositoryTest, RestoringAPhotoKeepsPatchesAndOrder) {
  // Inserted with blend sequence 5 and then 2, so insertion order and blend order disagree; the
  // list must start with the second edit.
  const std::int64_t first = insert(QByteArray("a"), 5);
  const std::int64_t second = insert(QByteArray("b"), 2);
  std::vector<OgpAiInpaintEdit> before = await(_edits->editsForImageOrdered(_image));
  ASSERT_EQ(before.size(), 2U);
  EXPECT_EQ(before[0].id, second);

  // Restoring an empty list removes the rows but leaves the patch files, which the snapshot in
  // before still refers to. Deleting them would make a later restore point at nothing.
  await(_edits->restoreEditsForImage({}, _image));
  EXPECT_TRUE(await(_edits->editsForImageOrdered(_image)).empty());
  for (const OgpAiInpaintEdit& edit : before) EXPECT_TRUE(QFile::exists(_folder + u'/' + edit.patchRelPath));

  await(_edits->restoreEditsForImage({before[1]}, _image));
  const std::vector<OgpAiInpaintEdit> after = await(_edits->editsForImageOrdered(_image));
  ASSERT_EQ(after.size(), 1U);
  // Compares the whole edit, including its id. The id has to survive because the patch file is
  // named after it.
  EXPECT_EQ(after[0], before[1]);
  EXPECT_EQ(after[0].id, first);
}

TEST_F(OgpAiInpaintEditRepositoryTest, RemovalsDeletePatchesOnlyInsideTheProject) {
  const std::int64_t kept = insert(QByteArray("a"));
  const std::int64_t removed = insert(QByteArray("b"));
  // Both edits are read before the removals, since the patch path is no longer available from the
  // row afterwards.
  const OgpAiInpaintEdit keptEdit = *await(_edits->editById(kept));
  const OgpAiInpaintEdit removedEdit = *await(_edits->editById(removed));
  await(_edits->removeByIdKeepPatch(kept));
  EXPECT_TRUE(QFile::exists(_folder + u'/' + keptEdit.patchRelPath));
  await(_edits->removeEditsWithPatches({removedEdit}, _folder));
  EXPECT_FALSE(QFile::exists(_folder + u'/' + removedEdit.patchRelPath));

  // A stored path that leads out of the project folder is neither read nor deleted.
  const QString outside = folder(QStringLiteral("outside.jpg"));
  touch(outside);
  // Three stored paths that must not lead to a deletion: a relative one that climbs out, an
  // absolute one and an empty one. The climbing one already reads back as empty.
  const std::int64_t escaping = addAiEdit(_image, 2, QStringLiteral("../outside.jpg"));
  addAiEdit(_image, 3, outside);
  addAiEdit(_image, 4, QString());
  EXPECT_EQ(await(_edits->editById(escaping))->patchRelPath, QString());
  await(_edits->removeEditsWithPatches(await(_edits->editsForImageOrdered(_image)), _folder));
  EXPECT_TRUE(QFile::exists(outside));
  // The removal above took the earlier rows, so the escaping path is stored again to put
  // removeAllForImage() through the same check.
  addAiEdit(_image, 2, QStringLiteral("../outside.jpg"));
  await(_edits->removeAllForImage(_image, _folder));
  EXPECT_TRUE(QFile::exists(outside));
  EXPECT_FALSE(await(_edits->imageHasEdits(_image)));
  await(_edits->removeAllForImage(_image, _folder));  // nothing left: nothing happens
}

}  // namespace

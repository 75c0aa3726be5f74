// Smart pick's export: which photos the ticked kinds select, the companion texts, the export folder's name
// and free numbers, and runs over real folders: photos of the same base name, companions found by stem in
// the listed order of extensions and cases, the closing message with its counts, skipped missing photos,
// an empty selection, a vanished destination and a copy that fails through the file-system seam.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "page/component/common/view_util_loading.h"
#include "run_until_done.h"
#include "smart_pick/controller/sp_export_marks.h"
#include "smart_pick/controller/sp_photo_export.h"
#include "utils/app_file_system.h"

namespace {

// `mark` is a plain function pointer, so only lambdas that capture nothing can be passed. With
// null the photo keeps its default marks, which the selection counts as normal.
SpImage photoAt(const QString& path, void (*mark)(SpImage&) = nullptr) {
  SpImage photo;
  photo.path = path;
  if (mark) mark(photo);
  return photo;
}

// A photo is exported when at least one of its marks is ticked and none of its marks is left
// unticked. Manual and AI marks count alike, which is why the photos below mix `m` and `ai`
// fields.
TEST(SpExportMarksTest, TickedKindsMustHitAndNoUntickedIssueMayApply) {
  const SpImage normal = photoAt(QStringLiteral("/a.jpg"));
  const SpImage blurred = photoAt(QStringLiteral("/b.jpg"), [](SpImage& p) { p.aiBlur = true; });
  // This photo carries two issues, so a single tick never brings it out: `{blur}` leaves it behind
  // for its closed eyes and `{closedEye}` for its blur. Only `{blur, closedEye}` exports it,
  // together with /b.jpg.
  const SpImage blurredClosed = photoAt(QStringLiteral("/c.jpg"), [](SpImage& p) {
    p.mBlur = true;
    p.aiClosedEye = true;
  });
  const SpImage duplicate = photoAt(QStringLiteral("/d.jpg"), [](SpImage& p) { p.mDuplicate = true; });
  using K = SpExportMarkKind;
  struct Case {
    std::set<K> kinds;
    std::vector<QString> exported;
  };
  // Ticking nothing selects nothing, not even the normal photo. A ticked kind that no photo has,
  // such as overexposure in the last row, neither adds nor blocks anything.
  for (const Case& row : {
           Case{{}, {}},
           Case{{K::normal}, {QStringLiteral("/a.jpg")}},
           Case{{K::normal, K::blur}, {QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg")}},
           Case{{K::blur}, {QStringLiteral("/b.jpg")}},
           Case{{K::blur, K::closedEye}, {QStringLiteral("/b.jpg"), QStringLiteral("/c.jpg")}},
           Case{{K::closedEye}, {}},
           Case{{K::duplicate, K::overexposure}, {QStringLiteral("/d.jpg")}},
       }) {
    // The paths are compared as an ordered list, so the selection must also keep the order in
    // which the photos were given.
    std::vector<QString> exported;
    for (const SpImage& photo : spExportSelection({normal, blurred, blurredClosed, duplicate}, row.kinds))
      exported.push_back(photo.path);
    EXPECT_EQ(exported, row.exported) << row.kinds.size() << " kinds";
  }
}

// The texts name what would be looked for, not what is offered: RAW photos alone ask for a JPG
// folder, and JPG or PNG photos alone ask for a Raw folder.
TEST(SpExportMarksTest, CompanionTextsFollowTheKindsOfFilesOffered) {
  const SpImage raw = photoAt(QStringLiteral("/IMG_1.CR3"));
  const SpImage jpeg = photoAt(QStringLiteral("/IMG_2.jpg"));
  const SpImage png = photoAt(QStringLiteral("/IMG_3.png"));
  const SpCompanionLabels both{QStringLiteral("同时导出同名成片（RAW→JPG，JPG/PNG→RAW）"), QStringLiteral("成片文件夹：")};
  EXPECT_EQ(spCompanionLabels({raw}), (SpCompanionLabels{QStringLiteral("同时导出同名 JPG 文件"), QStringLiteral("JPG 文件夹：")}));
  EXPECT_EQ(spCompanionLabels({jpeg, png}),
            (SpCompanionLabels{QStringLiteral("同时导出同名 Raw 文件"), QStringLiteral("Raw 文件夹：")}));
  EXPECT_EQ(spCompanionLabels({raw, png}), both);
  // With no photos there is no kind to narrow the wording, so the general text for a mixed
  // selection is used.
  EXPECT_EQ(spCompanionLabels({}), both);
}

TEST(SpExportMarksTest, ExportNeedsPhotosAndWithCompanionsTheirFolder) {
  struct Case {
    std::size_t count;
    bool companions;
    // No value means no folder was picked. An empty string is a separate case, and it blocks an
    // export with companions just the same.
    std::optional<QString> folder;
    bool allowed;
  };
  // The folder matters only while companions are on: three photos without companions may go with
  // no folder, while zero photos are refused even when a folder is given.
  for (const Case& row : {Case{0, false, std::nullopt, false}, Case{3, false, std::nullopt, true},
                          Case{3, true, std::nullopt, false}, Case{3, true, QString(), false},
                          Case{3, true, QStringLiteral("/finals"), true}, Case{0, true, QStringLiteral("/finals"), false}}) {
    EXPECT_EQ(spExportAllowed(row.count, row.companions, row.folder), row.allowed)
        << row.count << " photos, companions " << row.companions;
  }
  EXPECT_EQ(spExportCountText(0), QStringLiteral("符合条件：0 张"));
  EXPECT_EQ(spExportCountText(12), QStringLiteral("符合条件：12 张"));
}

TEST(SpExportFolderTest, NamesAreSanitisedTrimmedDefaultedAndCut) {
  struct Case {
    QString name;
    QString folder;
  };
  // Each forbidden character turns into its own underscore and runs are not merged, so the five
  // characters after `z` give five underscores. Spaces at the ends are dropped first, which leaves
  // nothing of the blank name. "." and ".." would mean a directory itself and its parent, so they
  // fall back to "export" too. A name of 90 characters is cut to 80.
  for (const Case& row : {Case{QStringLiteral("a/b:c"), QStringLiteral("a_b_c")},
                          Case{QStringLiteral("x\\y*z?\"<>|"), QStringLiteral("x_y_z_____")},
                          Case{QStringLiteral("   "), QStringLiteral("export")},
                          Case{QStringLiteral(" 婚礼 "), QStringLiteral("婚礼")}, Case{QStringLiteral("."), QStringLiteral("export")},
                          Case{QStringLiteral(".."), QStringLiteral("export")},
                          Case{QString(90, u'片'), QString(80, u'片')}}) {
    EXPECT_EQ(spSanitizeExportFolderName(row.name), row.folder) << row.name.toStdString();
  }
}

// Runs the whole export against real files in a temporary folder. Each test writes its sources
// with `file`, calls `run` and then looks at the files on disk and at the info bars collected in
// `bars`.
class SpPhotoExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    // Two source folders let two photos share a base name. `finals` serves as the companion folder
    // and `out` as the default destination.
    for (const char* folder : {"shoot", "other", "finals", "out"}) ASSERT_TRUE(QDir(root.path()).mkpath(QString::fromLatin1(folder)));
  }
  // The loading overlay's count is shared by the whole process, so a reference left by a failed
  // test would otherwise show up in the next test's `referenceCount`.
  void TearDown() override { ViewUtilLoading::releaseAll(); }

  // The parent folder must exist already, because opening a file creates no directories. The QFile
  // is closed as the function returns, so the bytes are written out before the caller uses the
  // path.
  QString file(const QString& relative, const QByteArray& bytes = "x") {
    const QString path = root.filePath(relative);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
  }
  // Returns only when the export coroutine has ended, so the tests can check files and bars
  // straight away. An empty `destination` stands for `out`, and companions are switched on simply
  // by passing their folder. The project name holds forbidden characters on purpose: "a/b:c"
  // becomes the folder prefix "a_b_c".
  void run(std::vector<SpImage> photos, std::optional<QString> companions = std::nullopt, QString destination = {}) {
    test_support::runUntilDone(spExportPhotos(
        {.projectName = QStringLiteral("a/b:c"),
         .destination = destination.isEmpty() ? root.filePath(QStringLiteral("out")) : destination,
         .companions = companions.has_value(),
         .photos = std::move(photos),
         .companionFolder = companions},
        {.mounted = [this] { return mounted; }, .showInfoBar = [this](const InfoBarOptions& bar) { bars.push_back(bar); }}));
  }
  // A folder that does not exist gives an empty list, so an export into a wrongly named folder
  // shows as a mismatch here.
  QStringList exportedNames(const QString& folder = QStringLiteral("out/a_b_c_AI挑图导出")) const {
    return QDir(root.filePath(folder)).entryList(QDir::Files, QDir::Name);
  }

  QTemporaryDir root;
  // Read through the `mounted` callback at the moment the export asks, so a test changes it before
  // calling `run`.
  bool mounted = true;
  std::vector<InfoBarOptions> bars;
};

TEST_F(SpPhotoExportTest, SameNamesGetNumbersAndCompanionsComeByStemInTheListedOrder) {
  const QString raw = file(QStringLiteral("shoot/IMG_1.CR3"), "raw");
  const QString jpeg = file(QStringLiteral("shoot/IMG_2.jpg"), "first");
  // The second IMG_2.jpg in the order given, so it is the one that becomes IMG_2_1.jpg while the
  // first keeps its name.
  const QString sameName = file(QStringLiteral("other/IMG_2.jpg"), "second");
  const QString png = file(QStringLiteral("shoot/IMG_3.png"));
  file(QStringLiteral("finals/IMG_1.JPG"), "upper");
  // It shares the stem IMG_1 with the .JPG above, but one companion per photo is taken and the
  // search stops at the earlier entry. The export therefore holds six files: four photos and two
  // companions.
  file(QStringLiteral("finals/IMG_1.jpeg"), "later extension");
  file(QStringLiteral("finals/IMG_3.NEF"), "raw companion");
  file(QStringLiteral("shoot/IMG_2.CR2"));  // beside the photo, not in the companion folder
  run({photoAt(raw), photoAt(jpeg), photoAt(sameName), photoAt(png)}, root.filePath(QStringLiteral("finals")));

  EXPECT_EQ(exportedNames(), (QStringList{QStringLiteral("IMG_1.CR3"), QStringLiteral("IMG_1.JPG"), QStringLiteral("IMG_2.jpg"),
                                          QStringLiteral("IMG_2_1.jpg"), QStringLiteral("IMG_3.NEF"), QStringLiteral("IMG_3.png")}));
  // The names alone would not tell which source got the number, so the content is read as well.
  QFile second(root.filePath(QStringLiteral("out/a_b_c_AI挑图导出/IMG_2_1.jpg")));
  ASSERT_TRUE(second.open(QIODevice::ReadOnly));
  EXPECT_EQ(second.readAll(), QByteArray("second"));
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].title, QStringLiteral("导出完成"));
  EXPECT_EQ(bars[0].severity, InfoBarSeverity::Success);
  // The bracket counts companions only, here IMG_1.JPG and IMG_3.NEF. The four photos themselves
  // are not counted in it.
  EXPECT_EQ(bars[0].content, QStringLiteral("已导出至 ") + root.filePath(QStringLiteral("out/a_b_c_AI挑图导出")) +
                                 QStringLiteral("（含 1 个 JPG、1 个 Raw）"));
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
}

TEST_F(SpPhotoExportTest, ATakenFolderNameGetsTheFirstFreeNumberAndCountsShowOnlyWhenPositive) {
  // The folder is taken although it is empty: an export does not merge into an existing folder but
  // moves on to the suffix `_1`.
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("out/a_b_c_AI挑图导出")));
  const QString jpeg = file(QStringLiteral("shoot/IMG_2.jpg"));
  // gone.jpg is never written to disk. The run still ends with the normal closing text, which does
  // not mention the skipped photo.
  run({photoAt(jpeg), photoAt(root.filePath(QStringLiteral("shoot/gone.jpg")))});
  EXPECT_EQ(exportedNames(QStringLiteral("out/a_b_c_AI挑图导出_1")), QStringList{QStringLiteral("IMG_2.jpg")})
      << "the missing photo is skipped";
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].content, QStringLiteral("已导出至 ") + root.filePath(QStringLiteral("out/a_b_c_AI挑图导出_1")));
  // A count of zero drops its part together with the separator, and when both are zero, as in the
  // run above, the whole bracket goes.
  EXPECT_EQ(spExportDoneText(QStringLiteral("/o"), 2, 0), QStringLiteral("已导出至 /o（含 2 个 JPG）"));
  EXPECT_EQ(spExportDoneText(QStringLiteral("/o"), 0, 3), QStringLiteral("已导出至 /o（含 3 个 Raw）"));
}

TEST_F(SpPhotoExportTest, NothingToExportOrNoDestinationEndsEarly) {
  run({});
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].title, QStringLiteral("导出"));
  EXPECT_EQ(bars[0].content, QStringLiteral("没有符合当前筛选的照片"));
  EXPECT_EQ(bars[0].severity, InfoBarSeverity::Info);
  // The folder is never created, and the export must not create it either. The bar count stays at
  // the one left by the empty run before.
  run({photoAt(file(QStringLiteral("shoot/a.jpg")))}, std::nullopt, root.filePath(QStringLiteral("vanished")));
  EXPECT_EQ(bars.size(), 1u) << "a destination that is gone ends silently";
  EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("vanished"))));
  // The same empty selection that gave a bar at the top of this test now gives none, so the
  // difference comes from the view alone.
  mounted = false;
  run({});
  EXPECT_EQ(bars.size(), 1u) << "no bar once the view has gone";
}

// Refuses to copy one chosen file.
class RefusingCopy final : public AppFileSystem {
 public:
  // Matches by the end of the source path, so the test can name a file without knowing the
  // temporary folder. Other files go through the real copy.
  explicit RefusingCopy(QString refused) : _refused(std::move(refused)) {}
  AppFsResult<void> copyFile(const QString& from, const QString& to) override {
    // The failure is handed back as a value, not thrown, so it takes the same path as a real copy
    // error reported through `AppFsResult`.
    if (from.endsWith(_refused)) return std::unexpected(AppFsError{QStringLiteral("copy"), from, std::make_error_code(std::errc::io_error)});
    return AppFileSystem::copyFile(from, to);
  }

 private:
  QString _refused;
};

TEST_F(SpPhotoExportTest, AFailingCopyStopsTheRunAndKeepsWhatWasCopied) {
  RefusingCopy refusing(QStringLiteral("b.jpg"));
  // Declared after `refusing` and so destroyed before it, which keeps the file system it was given
  // alive for as long as it is installed.
  ScopedAppFileSystem installed(refusing);
  // The refused photo stands in the middle on purpose. a.jpg shows that finished copies are kept,
  // and c.jpg, which could be copied, shows that nothing follows the failure.
  run({photoAt(file(QStringLiteral("shoot/a.jpg"))), photoAt(file(QStringLiteral("shoot/b.jpg"))),
       photoAt(file(QStringLiteral("shoot/c.jpg")))});
  EXPECT_EQ(exportedNames(), QStringList{QStringLiteral("a.jpg")});
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0].title, QStringLiteral("导出失败"));
  EXPECT_EQ(bars[0].severity, InfoBarSeverity::Error);
  EXPECT_FALSE(bars[0].content.isEmpty());
  // The failing path has to release the overlay too, or the view would stay covered.
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
}

}  // namespace

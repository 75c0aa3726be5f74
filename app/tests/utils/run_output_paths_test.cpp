// A batch run's output names in a temporary folder: own names, names shared within the run numbered, sources
// lying in the output folder (reached directly or through a link) never taken, earlier results replaced.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "utils/run_output_paths.h"

namespace {

// Each test gets a fresh temporary folder, so files touched in one cannot change the names chosen
// in another.
class RunOutputPathsTest : public ::testing::Test {
 protected:
  QString path(const QString& relative) const { return _root.filePath(relative); }
  void touch(const QString& relative) const {
    // Creates the parent folders first, since opening a file for writing does not. The path is
    // absolute, so the QDir it is called on does not matter.
    QDir(_root.path()).mkpath(QFileInfo(path(relative)).path());
    QFile file(path(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  QTemporaryDir _root;
};

TEST_F(RunOutputPathsTest, NamesFollowTheSourcesAndSharedNamesAreNumberedBeforeTheExtension) {
  // Outputs match sources by position: outputs[i] is the name for sources[i].
  struct Case {
    const char* name;
    QStringList sources;
    QStringList outputs;
  };
  // In the third case x_1.jpg is taken by the first source and x.jpg by the second, so the other
  // x.jpg skips number 1 and becomes x_2.jpg. The number goes before the last dot only, giving
  // my.photo_1.jpeg, or at the end when there is no extension.
  const std::vector<Case> cases{
      {"own names", {QStringLiteral("/a/x.jpg"), QStringLiteral("/a/y.png")},
       {QStringLiteral("out/x.jpg"), QStringLiteral("out/y.png")}},
      {"shared names", {QStringLiteral("/a/x.jpg"), QStringLiteral("/b/x.jpg"), QStringLiteral("/c/x.jpg")},
       {QStringLiteral("out/x.jpg"), QStringLiteral("out/x_1.jpg"), QStringLiteral("out/x_2.jpg")}},
      {"a numbered name already used by the run",
       {QStringLiteral("/a/x_1.jpg"), QStringLiteral("/a/x.jpg"), QStringLiteral("/b/x.jpg")},
       {QStringLiteral("out/x_1.jpg"), QStringLiteral("out/x.jpg"), QStringLiteral("out/x_2.jpg")}},
      {"dots and no extension", {QStringLiteral("/a/my.photo.jpeg"), QStringLiteral("/b/my.photo.jpeg"),
                                 QStringLiteral("/a/raw"), QStringLiteral("/b/raw")},
       {QStringLiteral("out/my.photo.jpeg"), QStringLiteral("out/my.photo_1.jpeg"), QStringLiteral("out/raw"),
        QStringLiteral("out/raw_1")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList expected;
    for (const QString& output : c.outputs) expected.append(path(output));
    // Nothing has created "out" here: names can be worked out before the folder exists.
    EXPECT_EQ(runOutputPaths(path(QStringLiteral("out")), c.sources), expected);
  }
}

TEST_F(RunOutputPathsTest, ASourceInsideTheOutputFolderIsNeverTakenButAnEarlierResultIs) {
  touch(QStringLiteral("out/a.jpg"));    // a photo of the run lying in the result folder
  touch(QStringLiteral("out/old.jpg"));  // left by an earlier export
  // a.jpg is a source of this run, so writing to its name would destroy the photo, and the output
  // becomes a_1.jpg. The old.jpg in the folder is not a source, as the run reads one from
  // elsewhere, so its name is used again.
  const QStringList outputs = runOutputPaths(
      path(QStringLiteral("out")), {path(QStringLiteral("out/a.jpg")), QStringLiteral("/elsewhere/old.jpg")});
  EXPECT_EQ(outputs, (QStringList{path(QStringLiteral("out/a_1.jpg")), path(QStringLiteral("out/old.jpg"))}));
}

TEST_F(RunOutputPathsTest, ASourceReachedThroughALinkedFolderIsRecognised) {
  touch(QStringLiteral("out/a.jpg"));
  // alias/a.jpg and out/a.jpg are one file under two spellings. Comparing the text alone would
  // miss the clash and hand out the source's own path.
  ASSERT_TRUE(QFile::link(path(QStringLiteral("out")), path(QStringLiteral("alias"))));
  const QStringList outputs =
      runOutputPaths(path(QStringLiteral("out")), {path(QStringLiteral("alias/a.jpg"))});
  EXPECT_EQ(outputs, (QStringList{path(QStringLiteral("out/a_1.jpg"))}));
}

}  // namespace

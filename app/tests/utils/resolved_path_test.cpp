// Paths resolved as the system resolves them: links followed wherever they stand, ".." taken after the link
// it follows, a missing tail appended to the folder that exists, and a link named as itself when it is the
// entry.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "utils/resolved_path.h"

namespace {

// Builds a small tree for each test: in root, lnk and sublnk point to folders under elsewhere,
// photo.jpg points to a file there, and dangling points to a path that is never created.
class ResolvedPathTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_sandbox.isValid());
    // The temporary folder may itself lie behind a link. Without its canonical form the expected
    // paths would not match the resolved ones.
    _root = QDir(_sandbox.path()).canonicalPath();
    for (const char* dir : {"root/inner", "elsewhere/sub"}) ASSERT_TRUE(QDir(_root).mkpath(QLatin1String(dir)));
    QFile file(at("elsewhere/photo.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(at("elsewhere"), at("root/lnk")));
    ASSERT_TRUE(QFile::link(at("elsewhere/sub"), at("root/sublnk")));
    ASSERT_TRUE(QFile::link(at("elsewhere/photo.jpg"), at("root/photo.jpg")));
    ASSERT_TRUE(QFile::link(at("nowhere"), at("root/dangling")));
  }

  QString at(const char* relative) const { return _root + u'/' + QLatin1String(relative); }

  QTemporaryDir _sandbox;
  QString _root;
};

TEST_F(ResolvedPathTest, FollowsLinksWhereverTheyStand) {
  // resolved follows a link in the last place too, while entry keeps that last link as itself.
  // inside is the entry when it lies below root, and null otherwise, also for root itself.
  struct Case {
    const char* path;
    QString resolved;
    QString entry;
    QString inside;  // of "root"
  };
  // For root/sublnk/.. the link leads to elsewhere/sub first, so ".." gives elsewhere; cutting the
  // text alone would give root.
  const Case cases[] = {
      {"root/inner", at("root/inner"), at("root/inner"), at("root/inner")},
      {"root/lnk/photo.jpg", at("elsewhere/photo.jpg"), at("elsewhere/photo.jpg"), QString()},
      {"root/sublnk/../photo.jpg", at("elsewhere/photo.jpg"), at("elsewhere/photo.jpg"), QString()},
      {"root/sublnk/..", at("elsewhere"), at("elsewhere"), QString()},
      {"root/photo.jpg", at("elsewhere/photo.jpg"), at("root/photo.jpg"), at("root/photo.jpg")},
      {"root/lnk", at("elsewhere"), at("root/lnk"), at("root/lnk")},
      {"root/inner/new/file.jpg", at("root/inner/new/file.jpg"), at("root/inner/new/file.jpg"), at("root/inner/new/file.jpg")},
      {"root/lnk/new.jpg", at("elsewhere/new.jpg"), at("elsewhere/new.jpg"), QString()},
      {"root/inner/../../elsewhere", at("elsewhere"), at("elsewhere"), QString()},
      {"root/dangling/x.jpg", QString(), QString(), QString()},
      {"root", at("root"), at("root"), QString()},
  };
  for (const Case& c : cases) {
    const QString path = at(c.path);
    EXPECT_EQ(resolvedPath(path), c.resolved) << c.path;
    EXPECT_EQ(resolvedEntryPath(path), c.entry) << c.path;
    EXPECT_EQ(resolvedEntryInside(path, at("root")), c.inside) << c.path;
    // This spelling runs through elsewhere/sub and elsewhere up to the sandbox and back down to
    // root, so the answers must be the same.
    EXPECT_EQ(resolvedEntryInside(path, at("root/sublnk/../../root")), c.inside) << c.path << " (root through a link)";
  }
}

TEST_F(ResolvedPathTest, TheSameFileKeyIsNeverEmptyForAPath) {
  EXPECT_EQ(sameFileKey(at("root/lnk/./photo.jpg")), sameFileKey(at("elsewhere/photo.jpg")));
  // The path cannot be resolved, so the path itself serves as the key. With an empty key, all
  // unresolvable paths would pass for one file.
  EXPECT_EQ(sameFileKey(at("root/dangling/x.jpg")), at("root/dangling/x.jpg"));
  EXPECT_EQ(sameFileKey(QString()), QString());
}

}  // namespace

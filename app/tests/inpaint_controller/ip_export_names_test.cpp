// The names of one export: a repeated name takes the photo's id, a name still taken takes a counter, a
// photo not named as a JPEG is written as ".jpg", and no output lands on a source photo.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

#include "inpaint/controller/ip_export_names.h"

namespace {

struct Photo {
  std::int64_t id;
  const char* path;
};

struct NamesCase {
  const char* what;
  std::vector<Photo> photos;
  QStringList expected;  // file names in the export folder, in photo order
  QStringList sources{};  // beyond the photos themselves
};

TEST(IpExportNames, EveryPhotoGetsItsOwnJpegFileAndNoSourceIsOverwritten) {
  const NamesCase cases[] = {
      {"two photos named a.jpg", {{7, "/one/a.jpg"}, {9, "/two/a.jpg"}}, {"a.jpg", "9_a.jpg"}},
      {"the id name is another photo's own name",
       {{3, "/three/9_a.jpg"}, {7, "/one/a.jpg"}, {9, "/two/a.jpg"}},
       {"9_a.jpg", "a.jpg", "9_a_1.jpg"}},
      {"a photo whose own name was given takes its id", {{9, "/two/a.jpg"}, {3, "/three/a.jpg"}, {4, "/four/a.jpg"}},
       {"a.jpg", "3_a.jpg", "4_a.jpg"}},
      {"three of the same name", {{1, "/x/a.jpg"}, {1, "/y/a.jpg"}, {1, "/z/a.jpg"}}, {"a.jpg", "1_a.jpg", "1_a_1.jpg"}},
      {"a PNG and a HEIC source", {{4, "/x/b.png"}, {5, "/x/c.HEIC"}}, {"b.jpg", "c.jpg"}},
      {"JPEG suffixes are kept", {{4, "/x/D.JPG"}, {5, "/x/e.jpeg"}}, {"D.JPG", "e.jpeg"}},
      {"a PNG beside a JPEG of the same stem", {{4, "/x/f.jpg"}, {5, "/y/f.png"}}, {"f.jpg", "5_f.jpg"}},
      {"dotted and bare names", {{4, "/x/g.v2.tif"}, {5, "/x/noext"}}, {"g.v2.jpg", "noext.jpg"}},
      {"the export folder holds a source", {{4, "/out/h.jpg"}, {5, "/elsewhere/h.jpg"}}, {"h_1.jpg", "h_3.jpg"},
       {"/out/h_2.jpg"}},
      {"another source in the folder is kept", {{6, "/x/k.jpg"}}, {"k_2.jpg"}, {"/out/k.jpg", "/out/./k_1.jpg"}},
  };
  for (const NamesCase& entry : cases) {
    SCOPED_TRACE(entry.what);
    QStringList sources = entry.sources;
    for (const Photo& photo : entry.photos) sources << QString::fromUtf8(photo.path);
    IpExportNames names(QStringLiteral("/out"), sources);
    QStringList given;
    for (const Photo& photo : entry.photos) {
      const QString path = names.take(photo.id, QString::fromUtf8(photo.path));
      ASSERT_TRUE(path.startsWith(QStringLiteral("/out/"))) << path.toStdString();
      EXPECT_FALSE(sources.contains(path)) << path.toStdString();
      given << path.mid(5);
    }
    EXPECT_EQ(given, entry.expected);
  }
}

// The export folder as the system reaches it: through a link to the sources' folder, through ".." after a
// link into it, or onto a link in the folder that points to a source, an output would land on the source.
TEST(IpExportNames, ASourceReachedThroughALinkIsNotWrittenOver) {
  QTemporaryDir sandbox;
  ASSERT_TRUE(sandbox.isValid());
  const QString shots = sandbox.filePath(QStringLiteral("shots"));
  const QString out = sandbox.filePath(QStringLiteral("out"));
  for (const QString& dir : {shots + QStringLiteral("/sub"), out}) ASSERT_TRUE(QDir().mkpath(dir));
  const QString source = shots + QStringLiteral("/a.jpg");
  QFile file(source);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(QFile::link(shots, sandbox.filePath(QStringLiteral("shotslnk"))));
  ASSERT_TRUE(QFile::link(shots + QStringLiteral("/sub"), sandbox.filePath(QStringLiteral("sublnk"))));
  ASSERT_TRUE(QFile::link(source, out + QStringLiteral("/a.jpg")));

  struct Case {
    const char* what;
    QString exportDir;
  };
  const Case cases[] = {
      {"a link to the sources' folder", sandbox.filePath(QStringLiteral("shotslnk"))},
      {"\"..\" after a link into it", sandbox.filePath(QStringLiteral("sublnk/.."))},
      {"a link in the folder to the source", out},
  };
  for (const Case& c : cases) {
    IpExportNames names(c.exportDir, {source});
    const QString path = names.take(1, source);
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("a_1.jpg")) << c.what;
  }
}

}  // namespace

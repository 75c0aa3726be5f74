// Delivery paths: the lexical rules of "rel" as a table, then opening below a real folder holding links to
// a file and a folder outside it and to a file inside it, a folder where a file is asked for, and a root
// that is itself reached through a link; by the kernel's resolution and by the walk of older kernels.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "pick_photo/service/pp_delivery_path.h"

namespace {

using Kind = PpDeliveryEntry::Kind;

// Creates missing parent folders first, so callers can name a file in a folder that does not exist
// yet. A failed ASSERT leaves only this helper, not the test that called it; the bytes are flushed
// when the file object goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A case without a resolved path must be refused. Any ".." component is refused, even in
// "a/../b.jpg", which would stay below the root, while "..a" is an ordinary name. An absolute rel
// is taken only if it lies below the root on a component boundary: "/data/deliverx" shares the
// prefix but not the folder. "/" alone stands for the root.
TEST(PpDeliveryPathTest, LexicalRulesOfRel) {
  const QString root = QStringLiteral("/data/deliver");
  const struct {
    const char* rel;
    std::optional<const char*> resolved;
  } cases[] = {
      {"", "/data/deliver"},
      {"/", "/data/deliver"},
      {"a.jpg", "/data/deliver/a.jpg"},
      {"a/./b.jpg", "/data/deliver/a/b.jpg"},
      {"a//b.jpg", "/data/deliver/a/b.jpg"},
      {".", "/data/deliver"},
      {"../x.jpg", std::nullopt},
      {"a/../../x.jpg", std::nullopt},
      {"a/../b.jpg", std::nullopt},
      {"a\\..\\x.jpg", std::nullopt},
      {"..", std::nullopt},
      {"/a.jpg", std::nullopt},
      {"/data/deliverx/a.jpg", std::nullopt},
      {"/data/deliver/a.jpg", "/data/deliver/a.jpg"},
      {"..a/b.jpg", "/data/deliver/..a/b.jpg"},
  };
  for (const auto& c : cases) {
    const auto resolved = pp_delivery_path::resolveLexically(root, QString::fromUtf8(c.rel));
    if (c.resolved) {
      ASSERT_TRUE(resolved) << c.rel;
      EXPECT_EQ(*resolved, QString::fromUtf8(*c.resolved)) << c.rel;
    } else {
      EXPECT_FALSE(resolved) << c.rel << " gave " << resolved.value_or(QString()).toStdString();
    }
  }
  // A root written with a trailing slash must not put a double slash into the result.
  EXPECT_EQ(pp_delivery_path::resolveLexically(QStringLiteral("/data/deliver/"), QStringLiteral("a.jpg")),
            QStringLiteral("/data/deliver/a.jpg"));
}

// Each test gets its own tree, removed along with the QTemporaryDir. The outside folder is a
// sibling of the root, so "../outside" would reach a file that really exists, and a refusal cannot
// be mistaken for a missing file.
class PpDeliveryEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    root = dir.filePath(QStringLiteral("root"));
    writeFile(root + "/a.jpg", "inside");
    writeFile(root + "/sub/b.jpg", "below");
    writeFile(dir.filePath(QStringLiteral("outside/secret.jpg")), "secret");
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("outside/secret.jpg")), root + "/to_file.jpg"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("outside")), root + "/to_folder"));
    // These two links stay inside the root. They are refused as well, which shows that the rule is
    // about links as such and not about where they lead.
    ASSERT_TRUE(QFile::link(root + "/a.jpg", root + "/inside_link.jpg"));
    ASSERT_TRUE(QFile::link(root + "/sub", root + "/sub_link"));
  }

  QTemporaryDir dir;
  QString root;
};

// A NUL would end the name the system opens short of the name checked; no control character is taken.
TEST_F(PpDeliveryEntryTest, ANameWithAControlCharacterIsABadPath) {
  // Cut at the NUL, the first name would be the existing a.jpg and the last the existing folder
  // sub. The expected error is BadPath, not NotFound, so the name has to be rejected for its
  // characters before anything is looked up.
  const QString names[] = {QStringLiteral("a.jpg") + QChar(0) + QStringLiteral(".png"), QStringLiteral("a.jpg\x01"),
                           QStringLiteral("a.jpg\n"), QStringLiteral("a.jpg") + QChar(0x7f), QStringLiteral("a.jpg") + QChar(0x85),
                           QStringLiteral("sub") + QChar(0) + QStringLiteral("/b.jpg")};
  for (const QString& rel : names) {
    EXPECT_FALSE(pp_delivery_path::resolveLexically(root, rel)) << rel.toStdString();
    for (const auto way : {PpDeliveryEntry::Way::KernelBeneath, PpDeliveryEntry::Way::ComponentWalk}) {
      const auto opened = PpDeliveryEntry::open(root, rel, Kind::File, way);
      ASSERT_FALSE(opened) << rel.toStdString();
      EXPECT_EQ(opened.error(), PpDeliveryOpenError::BadPath) << rel.toStdString();
    }
  }
}

// A case without an error must open. An entry of the wrong kind counts as NotFound, and a link is
// a BadPath both as the last component and on the way, as in "sub_link/b.jpg". Both ways of
// opening must give the same answer for each case.
TEST_F(PpDeliveryEntryTest, OpensFilesAndFoldersBelowTheRootAndNoLink) {
  const struct {
    const char* rel;
    Kind kind;
    std::optional<PpDeliveryOpenError> error;
  } cases[] = {
      {"a.jpg", Kind::File, std::nullopt},
      {"sub/b.jpg", Kind::File, std::nullopt},
      {"sub/./b.jpg", Kind::File, std::nullopt},
      {"", Kind::Folder, std::nullopt},
      {"/", Kind::Folder, std::nullopt},
      {"sub", Kind::Folder, std::nullopt},
      {"sub", Kind::File, PpDeliveryOpenError::NotFound},
      {"a.jpg", Kind::Folder, PpDeliveryOpenError::NotFound},
      {"missing.jpg", Kind::File, PpDeliveryOpenError::NotFound},
      {"../outside/secret.jpg", Kind::File, PpDeliveryOpenError::BadPath},
      {"to_file.jpg", Kind::File, PpDeliveryOpenError::BadPath},
      {"to_folder/secret.jpg", Kind::File, PpDeliveryOpenError::BadPath},
      {"to_folder", Kind::Folder, PpDeliveryOpenError::BadPath},
      {"inside_link.jpg", Kind::File, PpDeliveryOpenError::BadPath},
      {"sub_link/b.jpg", Kind::File, PpDeliveryOpenError::BadPath},
  };
  for (const auto way : {PpDeliveryEntry::Way::KernelBeneath, PpDeliveryEntry::Way::ComponentWalk}) {
    const int w = static_cast<int>(way);
    for (const auto& c : cases) {
      const auto entry = PpDeliveryEntry::open(root, QString::fromUtf8(c.rel), c.kind, way);
      if (!c.error) {
        ASSERT_TRUE(entry) << c.rel << " way " << w;
        EXPECT_GE(entry->descriptor(), 0) << c.rel;
        continue;
      }
      ASSERT_FALSE(entry) << c.rel << " way " << w;
      EXPECT_EQ(entry.error(), *c.error) << c.rel << " way " << w;
    }
  }
  const auto file = PpDeliveryEntry::open(root, QStringLiteral("sub/b.jpg"), Kind::File);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->status().st_size, 5);
  // The buffer starts zeroed, so the five bytes read are followed by a terminator and can be
  // compared as a string.
  char bytes[8] = {};
  EXPECT_EQ(::read(file->descriptor(), bytes, sizeof bytes), 5);
  EXPECT_STREQ(bytes, "below");
}

// The ban on links covers what lies below the root, not the root itself. The entry's path is built
// on the canonical root, so it no longer contains the link's name.
TEST_F(PpDeliveryEntryTest, ARootBehindALinkIsCanonicalisedAndAMissingRootIsNotFound) {
  const QString linkedRoot = dir.filePath(QStringLiteral("root_link"));
  ASSERT_TRUE(QFile::link(root, linkedRoot));
  const auto entry = PpDeliveryEntry::open(linkedRoot, QStringLiteral("a.jpg"), Kind::File);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->path(), QFileInfo(root).canonicalFilePath() + QStringLiteral("/a.jpg"));
  EXPECT_EQ(PpDeliveryEntry::open(dir.filePath(QStringLiteral("gone")), {}, Kind::Folder).error(),
            PpDeliveryOpenError::NotFound);
}

}  // namespace

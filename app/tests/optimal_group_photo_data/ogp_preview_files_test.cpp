// The preview cache's files: the strokes file's format, defaults and sequence counter, writes cut short,
// preview content sizes, RAW working names, the display path's order and pack base names.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "optimal_group_photo/data/ogp_retouch_strokes.h"
#include "utils/app_file_system.h"

namespace {

// Checks the stroke codec, the saving of strokes through a replaceable file system, and the pure
// path and size rules of the preview folder. Saving is run against real temporary folders, and
// failures are made by installing an AppFileSystem subclass for one scope, after which the file is
// read again with the real one. This helper turns a failed decode into an empty list, so it cannot
// tell failure from a file without strokes; where that matters, the test calls the decoder
// directly.
std::vector<OgpRetouchStroke> ogpTestDecoded(const char* json) {
  return ogpDecodeCloneStampStrokes(QByteArray(json)).value_or(std::vector<OgpRetouchStroke>{});
}

// A stroke with only points must equal a default-built stroke except for its points and its
// sequence, which starts at 1.
TEST(OgpRetouchStrokesTest, DecodingFillsDefaultsAndNumbersMissingSequences) {
  const std::vector<OgpRetouchStroke> only = ogpTestDecoded(R"({"strokes":[{"points":[10,20,30,40]}]})");
  ASSERT_EQ(only.size(), 1U);
  OgpRetouchStroke expected;
  expected.points = {10, 20, 30, 40};
  expected.commitSeq = 1;
  EXPECT_EQ(only[0], expected);

  struct Case {
    const char* label;
    const char* json;
    std::vector<std::int64_t> sequences;
  };
  // Two kinds of bad input are told apart. A stroke with fewer than two point values, without
  // points, or that is no object is dropped alone and uses no number. A wrong type inside a
  // stroke, such as kind "1", discards the whole load, including the good strokes before it. In
  // the 7.9 case the second stroke gets 1 and not 8, since the counter moves only when it hands
  // out a number.
  const std::vector<Case> cases{
      {"three without sequence", R"({"strokes":[{"points":[1,2]},{"points":[3,4]},{"points":[5,6]}]})", {1, 2, 3}},
      {"a dropped stroke uses no number", R"({"strokes":[{"points":[1]},{"points":[3,4]},7,{"x":1},{"points":[5,6,7]}]})", {1, 2}},
      {"7.9 truncated; present values do not move the counter",
       R"({"strokes":[{"points":[1,2],"commit_seq":7.9},{"points":[3,4],"commit_seq":null}]})", {7, 1}},
      {"kind 1 as text empties the load", R"({"strokes":[{"points":[1,2]},{"points":[3,4],"kind":"1"}]})", {}},
      {"a point that is not a number empties the load", R"({"strokes":[{"points":[1,"2"]}]})", {}},
      {"root not an object", R"([1,2])", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::int64_t> sequences;
    for (const OgpRetouchStroke& stroke : ogpTestDecoded(c.json)) sequences.push_back(stroke.commitSeq);
    EXPECT_EQ(sequences, c.sequences) << c.label;
  }
  // Asks the decoder itself, because the helper would show the same empty list for a failure and
  // for no strokes.
  EXPECT_FALSE(ogpDecodeCloneStampStrokes("{\"strokes\":[{\"points\":[1,2],\"kind\":\"1\"}]}").has_value());
  // A fractional kind is accepted, unlike a kind given as text.
  EXPECT_EQ(ogpTestDecoded(R"({"strokes":[{"points":[1,2],"kind":4.5}]})").front().kind, kOgpStrokeKindEraserDabs);
  // An odd number of point values is kept as it is, not cut to whole pairs.
  EXPECT_EQ(ogpTestDecoded(R"({"strokes":[{"points":[1,2,3]}]})").front().points.size(), 3U);
}

// The exact bytes are compared, so key order, missing spaces and the ".0" on whole floats are part
// of the format. Fields not set here show their defaults, such as radius 16.0 and hardness 0.5.
TEST(OgpRetouchStrokesTest, EncodingIsCompactInKeyOrderAndRoundTrips) {
  OgpRetouchStroke stroke;
  stroke.points = {1.5F, 2.0F};
  stroke.kind = kOgpStrokeKindBlur;
  stroke.commitSeq = 4;
  EXPECT_EQ(ogpEncodeCloneStampStrokes({stroke}),
            QByteArray(R"({"strokes":[{"points":[1.5,2.0],"brush_radius":16.0,"source_x":0.0,"source_y":0.0,)"
                       R"("opacity":1.0,"hardness":0.5,"kind":2,"commit_seq":4}]})"));
  OgpRetouchStroke other = stroke;
  // These values have no exact binary form, so the round trip holds only if enough digits are
  // written to get the same floats back.
  other.points = {0.1F, 0.2F, 0.3F, 0.4F};
  other.commitSeq = 9;
  EXPECT_EQ(ogpDecodeCloneStampStrokes(ogpEncodeCloneStampStrokes({stroke, other})).value(),
            (std::vector<OgpRetouchStroke>{stroke, other}));
  // The result is the highest number and not the count of strokes: 4 and 9 give 9, and an empty
  // list gives 0.
  EXPECT_EQ(ogpMaxStrokeCommitSeq({stroke, other}), 9);
  EXPECT_EQ(ogpMaxStrokeCommitSeq({}), 0);
}

// A file system on which every replacing write is cut short.
class OgpCutShortFileSystem final : public AppFileSystem {
 public:
  // Fails without touching the disk. The other operations are inherited, so a save can still make
  // folders but cannot replace the file.
  AppFsResult<void> replaceFile(const QString& path, const QByteArray&) override {
    return std::unexpected(AppFsError{QStringLiteral("replace"), path, std::make_error_code(std::errc::no_space_on_device)});
  }
};

// Goes through the life of one strokes file: the first save creates the missing folders, a failed
// save keeps the earlier content, and saving an empty list deletes the file but leaves its folder.
TEST(OgpRetouchStrokesTest, SavingWritesDeletesAndSurvivesAWriteCutShort) {
  QTemporaryDir dir;
  const QString path = ogpRetouchStrokesPath(dir.path() + QStringLiteral("/ogp_1"), 7);
  EXPECT_TRUE(path.endsWith(QStringLiteral("/ogp_1/.ogp_preview/retouch_strokes_7.json")));
  OgpRetouchStroke stroke;
  stroke.points = {1, 2};
  stroke.commitSeq = 1;
  ASSERT_TRUE(ogpSaveCloneStampStrokes(path, {stroke}).has_value());
  EXPECT_EQ(ogpLoadCloneStampStrokes(path), std::vector<OgpRetouchStroke>{stroke});

  {
    OgpCutShortFileSystem cutShort;
    // Stays installed until the end of this block, so the load after it reads through the normal
    // file system again. It is declared after cutShort and so is destroyed before the object it
    // refers to.
    const ScopedAppFileSystem installed(cutShort);
    OgpRetouchStroke later = stroke;
    later.commitSeq = 2;
    EXPECT_FALSE(ogpSaveCloneStampStrokes(path, {stroke, later}).has_value());
  }
  EXPECT_EQ(ogpLoadCloneStampStrokes(path), std::vector<OgpRetouchStroke>{stroke});

  ASSERT_TRUE(ogpSaveCloneStampStrokes(path, {}).has_value());
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(QDir(QFileInfo(path).absolutePath()).exists());
  EXPECT_TRUE(ogpLoadCloneStampStrokes(path).empty());
  // With no file to delete, saving an empty list still succeeds and still creates the folder.
  const QString fresh = ogpRetouchStrokesPath(dir.path() + QStringLiteral("/ogp_2"), 1);
  ASSERT_TRUE(ogpSaveCloneStampStrokes(fresh, {}).has_value());
  EXPECT_TRUE(QDir(QFileInfo(fresh).absolutePath()).exists());
  EXPECT_FALSE(QFile::exists(fresh));
}

// A file system whose writes die half way: the file written is truncated, holds the first half of the bytes
// and the write fails. Replacing goes through the real rename logic on top of it.
class OgpHalfWriteFileSystem final : public AppFileSystem {
 public:
  // Really writes the first half through the base class and only then reports a full disk, so the
  // damaged file is on disk when the caller sees the error. An error from the base write itself is
  // passed on, and its path is not recorded.
  AppFsResult<void> writeFileSynced(const QString& path, const QByteArray& bytes) override {
    if (auto half = AppFileSystem::writeFileSynced(path, bytes.left(bytes.size() / 2)); !half) return half;
    written.append(path);
    return std::unexpected(
        AppFsError{QStringLiteral("write"), path, std::make_error_code(std::errc::no_space_on_device)});
  }
  QStringList written;
};

// The half-written bytes may only reach another file, so the target keeps its two strokes. The
// failing save carries a third stroke, so its content differs from what is saved.
TEST(OgpRetouchStrokesTest, AWriteDyingHalfWayLeavesTheSavedStrokesWhole) {
  QTemporaryDir dir;
  const QString path = ogpRetouchStrokesPath(dir.path() + QStringLiteral("/ogp_1"), 3);
  std::vector<OgpRetouchStroke> saved(2);
  saved[0].points = {1, 2, 3, 4};
  saved[0].commitSeq = 1;
  saved[1].points = {5, 6};
  saved[1].kind = kOgpStrokeKindEraser;
  saved[1].commitSeq = 2;
  ASSERT_TRUE(ogpSaveCloneStampStrokes(path, saved).has_value());
  std::vector<OgpRetouchStroke> longer = saved;
  longer.push_back(saved[0]);
  longer.back().commitSeq = 3;

  OgpHalfWriteFileSystem halfWrite;
  {
    const ScopedAppFileSystem installed(halfWrite);
    EXPECT_FALSE(ogpSaveCloneStampStrokes(path, longer).has_value());
  }
  // Without this check the test would also pass if the save had failed before writing anything.
  ASSERT_EQ(halfWrite.written.size(), 1) << "the write was tried";
  EXPECT_NE(halfWrite.written[0].toStdString(), path.toStdString()) << "the bytes go beside the file first";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Compares raw bytes, so even a change that still decodes to the same strokes would show.
  EXPECT_EQ(file.readAll().toStdString(), ogpEncodeCloneStampStrokes(saved).toStdString());
  EXPECT_EQ(ogpLoadCloneStampStrokes(path), saved);
}

// Below a width of 6000 the width is capped at 3000, so 4000 × 3000 becomes 3000 × 2250. From 6000
// on the size is halved, so 8000 × 6000 becomes 4000 × 3000. Both rules give 3000 at the border.
// Results are whole pixels, as 5999 × 100 gives a height of 50, and an empty size becomes 1 × 1,
// never zero.
TEST(OgpPreviewPathsTest, PreviewContentSizes) {
  struct Case {
    std::int64_t w, h;
    QSizeF expected;
  };
  const std::vector<Case> cases{{2000, 1000, {2000, 1000}}, {4000, 3000, {3000, 2250}}, {5999, 100, {3000, 50}},
                                {6000, 4000, {3000, 2000}}, {8000, 6000, {4000, 3000}}, {0, 0, {1, 1}}};
  for (const Case& c : cases) EXPECT_EQ(ogpPreviewContentSize(c.w, c.h), c.expected) << c.w << "x" << c.h;
  EXPECT_EQ(ogpFusedPreviewDisplayCacheSize(std::nullopt, std::nullopt), QSizeF(800, 600));
  // The detail width is 1600 for an unknown size, at least 400 for a small photo, and for 8000 ×
  // 6000 equal to the shown width of 4000.
  EXPECT_EQ(ogpFusedPreviewEvictDetailWidthPx(std::nullopt, std::nullopt), 1600);
  EXPECT_EQ(ogpFusedPreviewEvictDetailWidthPx(150, 100), 400);
  EXPECT_EQ(ogpFusedPreviewEvictDetailWidthPx(8000, 6000), 4000);
}

TEST(OgpPreviewPathsTest, RawNamesDisplayOrderAndPackBaseNames) {
  // Both spellings normalise to /a/b/x.CR3 and must share one working file, or the same RAW photo
  // would get two.
  EXPECT_EQ(ogpRawWorkingJpegPath(QStringLiteral("/p"), QStringLiteral("/a/b/../b/x.CR3")),
            ogpRawWorkingJpegPath(QStringLiteral("/p"), QStringLiteral("/a/b//x.CR3")));
  const QString raw = ogpRawWorkingJpegPath(QStringLiteral("/p"), QStringLiteral("/a/b/x.CR3"));
  EXPECT_TRUE(raw.startsWith(QStringLiteral("/p/cache/raw_")));
  // "raw_", then 16 characters that depend on the source path, then a four-character ending.
  EXPECT_EQ(QFileInfo(raw).fileName().size(), 4 + 16 + 4);
  EXPECT_NE(raw, ogpRawWorkingJpegPath(QStringLiteral("/p"), QStringLiteral("/a/b/y.CR3")));

  QTemporaryDir dir;
  const QString project = dir.path();
  const QString photo = QStringLiteral("/photos/a.jpg");
  // Opening a file for writing does not create its folder, so touch needs this one to exist.
  ASSERT_TRUE(QDir().mkpath(project + QStringLiteral("/.ogp_preview")));
  const auto touch = [](const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  };
  // Files are added step by step to show the order. The display path prefers the fused preview,
  // then the baked image, then the photo itself. The work base stays on the baked image even once
  // a fused preview exists. Empty files are enough here, as only their existence counts.
  EXPECT_EQ(ogpPreviewDisplayPath(project, 3, photo), photo);
  touch(ogpBakedImagePath(project, 3));
  EXPECT_EQ(ogpPreviewDisplayPath(project, 3, photo), ogpBakedImagePath(project, 3));
  EXPECT_EQ(ogpWorkBaseImagePath(project, 3, photo), ogpBakedImagePath(project, 3));
  touch(ogpFusedPreviewPath(project, 3));
  EXPECT_EQ(ogpPreviewDisplayPath(project, 3, photo), ogpFusedPreviewPath(project, 3));
  EXPECT_EQ(ogpWorkBaseImagePath(project, 3, photo), ogpBakedImagePath(project, 3));
  EXPECT_TRUE(ogpBakedImageTempPath(project, 3).endsWith(QStringLiteral("/.ogp_preview/baked_3.tmp.jpg")));

  struct Case {
    const char* photo;
    const char* base;
  };
  // The ending follows the photo in lower case, so JPG becomes jpg, and a photo without an ending
  // gets jpg.
  for (const Case c : {Case{"/x/IMG_1.JPG", "/pack/底图.jpg"}, Case{"/x/none", "/pack/底图.jpg"}, Case{"/x/a.heic", "/pack/底图.heic"}}) {
    EXPECT_EQ(ogpMaterialPackBaseImagePath(QStringLiteral("/pack"), QString::fromUtf8(c.photo)), QString::fromUtf8(c.base)) << c.photo;
  }
}

}  // namespace

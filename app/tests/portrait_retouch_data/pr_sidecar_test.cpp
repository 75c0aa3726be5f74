// Sidecars: the round trip of every field, the exact text, lenient reading of damaged files, and saves that
// never leave half a file behind.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <optional>
#include <semaphore>

#include "portrait_retouch/data/pr_adjust_field_table.h"
#include "portrait_retouch/data/pr_adjust_resets.h"
#include "portrait_retouch/data/pr_decimal_text.h"
#include "portrait_retouch/data/pr_sidecar_text.h"
#include "portrait_retouch/data/pr_xmp_util.h"
#include "pr_test_points.h"
#include "run_until_done.h"
#include "utils/app_file_system.h"

namespace {

using pr_test::points;
using test_support::runUntilDone;

// Every field off its default, each with a value of its own.
PrAdjustStatePtr everyFieldEdited() {
  PrAdjustState state = *PrAdjustState::initial();
  for (const PrFieldInfo& field : prAdjustFields()) {
    // Many sevenths have no short decimal form, so a sidecar that rounded its numbers would be
    // found out: position 1 gives -2.857142857142857. Negative values and values beyond any
    // slider's reach occur as well, and must come back unclamped.
    const double distinct = field.sidecarPosition / 7.0 - 3.0;
    switch (field.kind) {
      case PrFieldKind::Real:
        state.*field.real = distinct;
        break;
      case PrFieldKind::Integer:
        state.*field.integer = field.sidecarPosition;
        break;
      case PrFieldKind::Flag:
        state.*field.flag = !(state.*field.flag);
        break;
      case PrFieldKind::Points:
        // The list mixes a tiny number that is written with an exponent and one far above 1, so
        // neither the notation nor the size may change on the way.
        state.*field.points = points({0, distinct, 0.5, 1e-300, 1, 12345.678});
        break;
    }
  }
  return std::make_shared<const PrAdjustState>(state);
}

// The prefixes are not declared and the element stands alone, so the reader has to find attributes
// by their text and cannot insist on well-formed XML.
QString attributeFile(const QString& attributes) {
  return QStringLiteral("<?xml version=\"1.0\"?>\n<rdf:Description\n") + attributes + QStringLiteral(" />\n");
}

// Works in a project folder below a temporary directory. Tests go through PrXmpUtil for ordinary
// saves and loads, and use writeSidecar and readSidecar to plant damaged bytes or to see the exact
// bytes on disk.
class PrSidecarTest : public ::testing::Test {
 protected:
  // Just builds the path; the folder comes into being with the first save or writeSidecar, which
  // lets a test check that loading makes none.
  QString project() const { return _dir.path() + QStringLiteral("/pr_1"); }
  void writeSidecar(std::int64_t id, const QByteArray& bytes) {
    // A failed assertion leaves this helper and not the calling test, which then goes on without
    // the file.
    ASSERT_TRUE(QDir().mkpath(PrXmpUtil::xmpDir(project())));
    QFile file(PrXmpUtil::xmpPath(project(), id));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QByteArray readSidecar(std::int64_t id) {
    QFile file(PrXmpUtil::xmpPath(project(), id));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }

  QTemporaryDir _dir;
};

TEST_F(PrSidecarTest, EveryFieldComesBackExceptThatBodySkinFollowsTheFace) {
  const PrAdjustStatePtr saved = everyFieldEdited();
  runUntilDone(PrXmpUtil::save(project(), 42, saved));
  EXPECT_TRUE(QFile::exists(project() + QStringLiteral("/xmp/42.xmp")));
  const PrAdjustStatePtr loaded = runUntilDone(PrXmpUtil::load(project(), 42));
  for (const PrFieldInfo& field : prAdjustFields()) {
    // Loading overwrites the two body degrees with the face degrees, so they cannot equal what was
    // saved; they are checked after the loop.
    if (field.real == &PrAdjustState::flawRemovalBodyDegree || field.real == &PrAdjustState::retouchBodyDegree)
      continue;
    EXPECT_TRUE(prFieldsEqual(*loaded, *saved, field)) << field.name;
  }
  EXPECT_EQ(loaded->flawRemovalBodyDegree, saved->flawRemovalDegree);
  EXPECT_EQ(loaded->retouchBodyDegree, saved->retouchDegree);
  const QByteArray first = readSidecar(42);
  runUntilDone(PrXmpUtil::save(project(), 42, saved));
  // Saving the same state again gives the same bytes, so the text holds nothing that varies from
  // save to save, such as a time.
  EXPECT_EQ(readSidecar(42), first);
}

TEST_F(PrSidecarTest, ValuesWithoutADecimalFormSurviveTheRoundTrip) {
  // The decimal parser turns down "inf" and "nan", so the sidecar has to handle such values apart
  // from ordinary numbers.
  const PrAdjustStatePtr saved =
      PrAdjustState::initial()->copyWith({.exposure = std::numeric_limits<double>::quiet_NaN(),
                                          .contrast = std::numeric_limits<double>::infinity(),
                                          .dehaze = -std::numeric_limits<double>::infinity(),
                                          .cgGlobalLum = -0.0});
  const PrAdjustStatePtr loaded = prParseSidecarBytes(prSidecarText(*saved));
  // NaN equals nothing, itself included, so the test asks for the kind of value and does not
  // compare.
  EXPECT_TRUE(std::isnan(loaded->exposure));
  EXPECT_EQ(loaded->contrast, std::numeric_limits<double>::infinity());
  EXPECT_EQ(loaded->dehaze, -std::numeric_limits<double>::infinity());
  // -0.0 and 0.0 compare equal, so just the sign bit shows that the minus survived.
  EXPECT_TRUE(std::signbit(loaded->cgGlobalLum));
}

TEST(PrDecimalTextTest, TextsOfDoublesAndWhatReadsBack) {
  // Whole numbers keep a ".0", and other values get the digits needed to read back as the same
  // double: 0.1 + 0.2 is written as 0.30000000000000004, because 0.3 would be a different number.
  const struct {
    double value;
    const char* text;
  } written[] = {{0.0, "0.0"},       {30.0, "30.0"}, {-2.0, "-2.0"}, {0.6, "0.6"}, {0.1 + 0.2, "0.30000000000000004"},
                 {1e-300, "1e-300"}, {-0.0, "-0.0"}};
  for (const auto& c : written) EXPECT_EQ(prDecimalText(c.value), c.text);
  // Outer spaces, a plus sign and a missing part on one side of the point are accepted. A lone
  // sign or point, a decimal comma, hexadecimal and words are not. 1e999 is too large for a double
  // and gives no value, not infinity.
  const struct {
    const char* text;
    std::optional<double> value;
  } read[] = {{"0.25", 0.25},
              {" 2 ", 2.0},
              {"+1.5", 1.5},
              {"-.5", -0.5},
              {"7.", 7.0},
              {"2.5e-1", 0.25},
              {"1E3", 1000.0},
              {"123456789012345.6", 123456789012345.6},
              {"0.000000000000000001", 1e-18},
              {"-0.29598796389167503", -0.29598796389167503},
              {"", std::nullopt},
              {"-", std::nullopt},
              {".", std::nullopt},
              {"1,5", std::nullopt},
              {"inf", std::nullopt},
              {"nan", std::nullopt},
              {"0x10", std::nullopt},
              {"1e999", std::nullopt}};
  for (const auto& c : read) EXPECT_EQ(prParseDecimal(std::string_view(c.text)), c.value) << c.text;
  // The table compares with ==, which cannot tell -0.0 from 0.0.
  EXPECT_TRUE(std::signbit(*prParseDecimal(std::string_view("-0.0"))));
}

TEST_F(PrSidecarTest, InitialStateTextLineByLine) {
  const QList<QByteArray> lines = prSidecarText(*PrAdjustState::initial()).split('\n');
  // Three opening lines, two that start the description and name the namespace, 187 attributes,
  // two closing lines and the empty piece after the final line feed make 195. Attributes therefore
  // start at index 5 and end at 191.
  ASSERT_EQ(lines.size(), 3 + 2 + 187 + 2 + 1);  // the last line ends with a line feed too
  EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  EXPECT_EQ(lines[1], "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">");
  EXPECT_EQ(lines[2], "  <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">");
  EXPECT_EQ(lines[3], "    <rdf:Description rdf:about=\"\"");
  EXPECT_TRUE(lines[4].startsWith("      xmlns:vexilo=\"https://") && lines[4].endsWith("/ns/retouch/1.0/\""));
  EXPECT_EQ(lines[5], "      vexilo:flawRemovalDegree=\"0.0\"");
  EXPECT_TRUE(lines.contains("      vexilo:skinPresetDegree=\"0.6\""));
  EXPECT_TRUE(lines.contains("      vexilo:ceHueRange=\"30.0\""));
  // Order in the file is part of the format: the real values end at offset 163, the flags start at
  // 164, the RGB curve stands at 180, and the two integers come last.
  EXPECT_EQ(lines[5 + 163], "      vexilo:cropAngle=\"0.0\"");
  EXPECT_EQ(lines[5 + 164], "      vexilo:cheekboneLinked=\"true\"");
  EXPECT_EQ(lines[5 + 180], "      vexilo:curveRgbPoints=\"0.0,0.0,1.0,1.0\"");
  EXPECT_EQ(lines[5 + 185], "      vexilo:cropRotation90=\"0\"");
  // The last attribute also closes the element, so a field added after it has to take over the "
  // />".
  EXPECT_EQ(lines[5 + 186], "      vexilo:skinPresetIndex=\"0\" />");
  EXPECT_EQ(lines[192], "  </rdf:RDF>");
  EXPECT_EQ(lines[193], "</x:xmpmeta>");
  EXPECT_EQ(lines[194], "");
}

TEST_F(PrSidecarTest, DamagedAttributesReadLeniently) {
  // A missing attribute and an unreadable one differ: without a sharpenRadius the default 1.0
  // stays, while an empty one gives 0.0. Missing flags likewise keep their defaults, but "False"
  // and "1" both read as false.
  const struct {
    const char* label;
    const char* attributes;
    std::function<void(const PrAdjustState&)> check;
  } cases[] = {
      {"only exposure", R"(vexilo:exposure="12.5")",
       [](const PrAdjustState& s) {
         EXPECT_EQ(s.exposure, 12.5);
         // Resetting the tone module gives back the initial state, which shows that no field
         // outside that module was touched by reading the one attribute.
         EXPECT_EQ(prResetModule(s, PrModule::Tone)->isSameAsInitial(), true);
       }},
      {"not a number", R"(vexilo:exposure="abc")", [](const PrAdjustState& s) { EXPECT_EQ(s.exposure, 0.0); }},
      {"exponent form", R"(vexilo:exposure="2.5e-1")", [](const PrAdjustState& s) { EXPECT_EQ(s.exposure, 0.25); }},
      {"missing radius", R"(vexilo:exposure="1")", [](const PrAdjustState& s) { EXPECT_EQ(s.sharpenRadius, 1.0); }},
      {"present radius that does not read", R"(vexilo:sharpenRadius="")",
       [](const PrAdjustState& s) { EXPECT_EQ(s.sharpenRadius, 0.0); }},
      {"flag False", R"(vexilo:cheekboneLinked="False")",
       [](const PrAdjustState& s) { EXPECT_FALSE(s.cheekboneLinked); }},
      {"flag 1", R"(vexilo:cropFlipH="1")", [](const PrAdjustState& s) { EXPECT_FALSE(s.cropFlipH); }},
      {"flag true", R"(vexilo:cropFlipH="true")", [](const PrAdjustState& s) { EXPECT_TRUE(s.cropFlipH); }},
      {"missing flags", "", [](const PrAdjustState& s) { EXPECT_TRUE(s.eyeSizeLinked && !s.cropFlipH); }},
      {"three numbers", R"(vexilo:curveRgbPoints="0,0,1")",
       [](const PrAdjustState& s) { EXPECT_EQ(s.curveRgbPoints, prIdentityCurve()); }},
      {"five numbers, one bad", R"(vexilo:curveRgbPoints="0, 0.1,x,0.9 ,1")",
       [](const PrAdjustState& s) {
         // The unreadable "x" is dropped and four numbers remain, enough for two points. When
         // dropping leaves three, as in "0,a,1,b,1", the whole curve falls back to the identity.
         EXPECT_EQ(*s.curveRgbPoints, (std::vector<double>{0, 0.1, 0.9, 1}));
       }},
      {"bad pieces leave three", R"(vexilo:curveRgbPoints="0,a,1,b,1")",
       [](const PrAdjustState& s) { EXPECT_EQ(s.curveRgbPoints, prIdentityCurve()); }},
      {"six numbers", R"(vexilo:curveRedPoints="0,0,0.5,0.4,1,1")",
       [](const PrAdjustState& s) {
         // An even count above four is kept whole, as three points here.
         EXPECT_EQ(*s.curveRedPoints, (std::vector<double>{0, 0, 0.5, 0.4, 1, 1}));
       }},
      {"integer that does not read", R"(vexilo:cropRotation90="2.5")",
       [](const PrAdjustState& s) { EXPECT_EQ(s.cropRotation90, 0); }},
      {"later occurrence wins, unknown names ignored",
       R"(vexilo:contrast="0.1" vexilo:nothing="4" vexilo:contrast="0.3")",
       [](const PrAdjustState& s) { EXPECT_EQ(s.contrast, 0.3); }},
      {"body degrees follow the face", R"(vexilo:retouchDegree="0.7" vexilo:retouchBodyDegree="0.1")",
       [](const PrAdjustState& s) { EXPECT_EQ(s.retouchBodyDegree, 0.7); }},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    // Each case is parsed from text without touching the disk. For a name that occurs twice the
    // later value wins, so contrast ends at 0.3, and the body degree takes the face's 0.7 even
    // though the file gives 0.1 for it.
    testCase.check(*prParseSidecarText(attributeFile(QString::fromUtf8(testCase.attributes))));
  }
}

TEST_F(PrSidecarTest, MissingOrUnreadableFilesGiveTheInitialState) {
  // This compares pointers, so load hands out the shared initial state itself and not an equal
  // copy.
  EXPECT_EQ(runUntilDone(PrXmpUtil::load(project(), 7)), PrAdjustState::initial());
  EXPECT_FALSE(QDir(project()).exists());  // loading creates nothing
  // The bytes 0xff and 0xfe are not valid UTF-8. The whole file is then discarded, including the
  // exposure that stands readable before them.
  writeSidecar(8, QByteArray("vexilo:exposure=\"1.5\" \xff\xfe vexilo:contrast=\"1\""));
  EXPECT_EQ(runUntilDone(PrXmpUtil::load(project(), 8)), PrAdjustState::initial());
  runUntilDone(PrXmpUtil::remove(project(), 9));  // nothing to delete
  // Removal goes by the path alone, so the content need not be a readable sidecar.
  writeSidecar(9, "x");
  runUntilDone(PrXmpUtil::remove(project(), 9));
  EXPECT_FALSE(QFile::exists(PrXmpUtil::xmpPath(project(), 9)));
}

// A disk that fills up halfway through every write.
class FullDiskFileSystem final : public AppFileSystem {
 public:
  // Half the bytes really reach the disk before the error is returned. The caller thus has a
  // partial file to deal with, which an error alone would not give it.
  AppFsResult<void> writeFileSynced(const QString& path, const QByteArray& bytes) override {
    AppFileSystem::writeFileSynced(path, bytes.left(bytes.size() / 2));
    return std::unexpected(
        AppFsError{QStringLiteral("write"), path, std::make_error_code(std::errc::no_space_on_device)});
  }
};

TEST_F(PrSidecarTest, AFailedSaveLeavesTheEarlierSidecarWhole) {
  const PrAdjustStatePtr before = PrAdjustState::initial()->copyWith({.exposure = 1.5, .sharpenAmount = 0.4});
  runUntilDone(PrXmpUtil::save(project(), 3, before));
  FullDiskFileSystem fullDisk;
  {
    // The failing file system is in force for this block, so the load below reads through the
    // ordinary one. It is declared inside the life of fullDisk, which it refers to.
    const ScopedAppFileSystem installed(fullDisk);
    EXPECT_THROW(runUntilDone(PrXmpUtil::save(project(), 3, everyFieldEdited())), AppFileSystemException);
  }
  const PrAdjustStatePtr loaded = runUntilDone(PrXmpUtil::load(project(), 3));
  EXPECT_EQ(loaded->exposure, 1.5);
  EXPECT_EQ(loaded->sharpenAmount, 0.4);
  EXPECT_EQ(loaded->calibBlueSat, 0.0);
  // The partial text went to another file, which has been removed again. Had the save written
  // straight to 3.xmp, the earlier state would be lost.
  EXPECT_EQ(QDir(PrXmpUtil::xmpDir(project())).entryList(QDir::Files), QStringList{QStringLiteral("3.xmp")});
}

TEST_F(PrSidecarTest, ABatchLoadGivesEachPhotosStateInTheOrderAskedAndTheInitialOneForAMissingOrDamagedSidecar) {
  // The exposure encodes the id, 0.3 for photo 3 and 0.8 for photo 8, so a state that lands at the
  // wrong place in the result is noticed.
  for (const std::int64_t id : {3, 8, 5}) {
    runUntilDone(PrXmpUtil::save(project(), id, PrAdjustState::initial()->copyWith({.exposure = 0.1 * double(id)})));
  }
  writeSidecar(6, "<x:xmpmeta");  // cut short
  // The order is neither that of the ids nor that of the saves. Photo 9 has no sidecar and photo 6
  // a damaged one, and both must keep their place in the result, or the states after them would
  // shift to other photos.
  const std::vector<std::int64_t> ids = {5, 9, 3, 6, 8};
  const std::vector<PrAdjustStatePtr> states = runUntilDone(PrXmpUtil::loadAll(project(), ids));
  ASSERT_EQ(states.size(), ids.size());
  const double expected[] = {0.5, 0.0, 0.3, 0.0, 0.8};
  // Compares with a small tolerance, since 0.1 * 3 is 0.30000000000000004 and not 0.3.
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_DOUBLE_EQ(states[i]->exposure, expected[i]) << "photo " << ids[i];
  EXPECT_TRUE(states[1]->isSameAsInitial());
  EXPECT_TRUE(states[3]->isSameAsInitial());
}

// Writes of the sidecar of one photo fail as on a full disk, after half the text; every other write goes through.
class OneFullSidecarFileSystem final : public AppFileSystem {
 public:
  explicit OneFullSidecarFileSystem(QString sidecarPath) : _sidecarPath(std::move(sidecarPath)) {}
  AppFsResult<void> writeFileSynced(const QString& path, const QByteArray& bytes) override {
    // A save first writes to a staging file whose name is the sidecar path, a dot and more, so the
    // test is for that prefix and not for the sidecar path itself. Photos with other ids do not
    // match.
    if (!path.startsWith(_sidecarPath + u'.')) return AppFileSystem::writeFileSynced(path, bytes);
    AppFileSystem::writeFileSynced(path, bytes.left(bytes.size() / 2));
    return std::unexpected(AppFsError{QStringLiteral("write"), path, std::make_error_code(std::errc::no_space_on_device)});
  }

 private:
  QString _sidecarPath;
};

TEST_F(PrSidecarTest, ABatchSaveStopsAtTheFirstSidecarItCannotWriteAndLeavesTheRestAsTheyWere) {
  const std::vector<std::int64_t> ids = {4, 2, 9, 7};  // the batch's order, not the ids', decides where it stops
  // failingAt is a position in ids, not an id. The expected count equals it, because the batch
  // stops at the first failure and the writes before it stay done.
  const struct {
    const char* name;
    std::optional<std::size_t> failingAt;
    int saved;
  } cases[] = {{"every write succeeds", std::nullopt, 4}, {"the first fails", 0, 0}, {"the third fails", 2, 2},
               {"the last fails", 3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty project, so no file of the case before can pass for a saved
    // one.
    QDir(project()).removeRecursively();
    const PrAdjustStatePtr old = PrAdjustState::initial()->copyWith({.exposure = -1.0});
    // Photos 2 and 7 start with an exposure of -1, which tells an untouched sidecar from a newly
    // written one.
    for (const std::int64_t id : {ids[1], ids[3]}) runUntilDone(PrXmpUtil::save(project(), id, old));  // two had sidecars
    std::vector<PrSidecarWrite> writes;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // The new exposures go by position, 0.1 for photo 4 up to 0.4 for photo 7, and none of them
      // can be mistaken for the old -1.
      writes.push_back({.imageId = ids[i], .state = PrAdjustState::initial()->copyWith({.exposure = 0.1 * double(i + 1)})});
    }
    // When nothing is to fail, the path "/none" matches no write, so all of them go through.
    OneFullSidecarFileSystem failing(c.failingAt ? PrXmpUtil::xmpPath(project(), ids[*c.failingAt]) : QStringLiteral("/none"));
    PrSidecarBatchResult result;
    {
      const ScopedAppFileSystem installed(failing);
      result = runUntilDone(PrXmpUtil::saveAll(project(), writes));
    }
    // With the third write failing, photos 4 and 2 hold 0.1 and 0.2, photo 9 has no file, and
    // photo 7 keeps its old -1 because the batch never got to it.
    EXPECT_EQ(result.saved, c.saved);
    EXPECT_EQ(result.failure.has_value(), c.failingAt.has_value());
    if (result.failure && c.failingAt) {
      // The failure is a text that names the sidecar it stopped at, so a caller can tell the user
      // which photo was not saved.
      EXPECT_TRUE(result.failure->contains(PrXmpUtil::xmpPath(project(), ids[*c.failingAt]))) << result.failure->toStdString();
    }
    QStringList expectedFiles;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const std::int64_t id = ids[i];
      const bool hadSidecar = id == ids[1] || id == ids[3];
      const bool saved = static_cast<int>(i) < c.saved;
      if (saved || hadSidecar) expectedFiles << QStringLiteral("%1.xmp").arg(id);
      // Such a photo has no file, and loading it would just give the initial state; the list of
      // files below proves its absence.
      if (!saved && !hadSidecar) continue;
      EXPECT_DOUBLE_EQ(runUntilDone(PrXmpUtil::load(project(), id))->exposure, saved ? 0.1 * double(i + 1) : -1.0) << "photo " << id;
    }
    QStringList files = QDir(PrXmpUtil::xmpDir(project())).entryList(QDir::Files);
    files.sort();
    expectedFiles.sort();
    // The list is exact, so a partial staging file of the failed write would show up as an extra
    // name.
    EXPECT_EQ(files, expectedFiles) << "no staging file is left behind";
  }
}

// The first write stops halfway until a second save of the same photo has finished, as two overlapping
// saves on the thread pool may.
class InterleavingFileSystem final : public AppFileSystem {
 public:
  AppFsResult<void> writeFileSynced(const QString& path, const QByteArray& bytes) override {
    // fetch_add returns the count before the addition, so the first caller sees 0 and takes the
    // slow path while later writes pass straight through. The counter is atomic because the saves
    // may run on different threads.
    if (_writes.fetch_add(1) > 0) return AppFileSystem::writeFileSynced(path, bytes);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return AppFileSystem::writeFileSynced(path, bytes);
    file.write(bytes.left(bytes.size() / 2));
    // Pushes the first half out of QFile's buffer before the signal, so that the second save
    // really meets a half-written file on disk.
    file.flush();
    firstHalfWritten.release();
    // Holds this write open until the test reports that the other save is complete; the second
    // half is written after that.
    secondSaveDone.acquire();
    file.write(bytes.mid(bytes.size() / 2));
    return {};
  }

  // Both semaphores start at 0, so each acquire waits for its matching release whichever thread
  // gets there first.
  std::binary_semaphore firstHalfWritten{0};
  std::binary_semaphore secondSaveDone{0};

 private:
  std::atomic<int> _writes{0};
};

TEST_F(PrSidecarTest, OverlappingSavesLeaveOneWholeState) {
  InterleavingFileSystem interleaving;
  const ScopedAppFileSystem installed(interleaving);
  const PrAdjustStatePtr first = everyFieldEdited();
  const PrAdjustStatePtr second = PrAdjustState::initial()->copyWith({.contrast = 0.5});
  // Shared with the running task, so the outcome outlives whichever side finishes first.
  auto outcome = std::make_shared<test_support::TaskOutcome<void>>();
  test_support::watchTask(PrXmpUtil::save(project(), 6, first), outcome);
  // Blocks the test thread until the first write is halfway, which works because that write runs
  // on another thread. Starting the second save earlier could make it the first writer, and the
  // overlap would not be the one meant.
  interleaving.firstHalfWritten.acquire();
  runUntilDone(PrXmpUtil::save(project(), 6, second));
  // The second save is finished by now, its sidecar in place, so the first save is bound to finish
  // last.
  interleaving.secondSaveDone.release();
  while (!outcome->done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  ASSERT_FALSE(outcome->error);
  // The save that finished last wins, whole.
  EXPECT_EQ(readSidecar(6), prSidecarText(*first));
}

}  // namespace

// The PSD template store on a temporary folder with a scripted engine parse: the files an import writes,
// the meta file's reading and writing, listing, renaming, deleting, metas that name files elsewhere and
// overlapping listings.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

#include "answer_gate.h"
#include "jigsaw/data/psd_template_meta.h"
#include "jigsaw/service/psd_template_service.h"
#include "python_run.h"
#include "run_until_done.h"

namespace {

using test_support::runPython3Snippet;
using test_support::runUntilDone;

// Copies the characters without the closing zero, so file contents compare equal to the plain
// text.
std::vector<uint8_t> bytes(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }

// The scripted engine answer. Each image holds a different text, so a file written under the wrong
// name shows up. Slot 0 has no cover and a fractional width, while slot 1 has a cover, which
// exercises both cases in one import.
bridge::PsdTemplateParseResult twoSlots() {
  bridge::PsdTemplateParseResult result{800, 600, {}, bytes("preview")};
  result.slots.push_back(bridge::PsdTemplateSlot{0, "照片1", 10, 20, 300.5, 200, bytes("mask0"), {}});
  result.slots.push_back(bridge::PsdTemplateSlot{1, "照片2", 400, 20, 300, 200, bytes("mask1"), bytes("cover1")});
  return result;
}

// Gives an empty array for a file that can't be opened as well as for an empty one, so tests that
// care about the difference ask QFileInfo::exists instead.
QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT here leaves only this helper, and the calling test runs on. The file is flushed
// and closed when the function returns.
void writeFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(content);
}

class JigsawPsdStoreTest : public ::testing::Test {
 protected:
  // service is declared last, so the fields that the dependency lambdas reach through this are
  // already built when deps() runs.
  JigsawPsdStoreTest() : service(deps()) {}

  // The lambdas read the fixture's fields at the time of each call. A test can therefore change
  // result, failingParse or picked between two calls on the same service.
  JigsawPsdStoreDeps deps() {
    JigsawPsdStoreDeps made;
    made.templateFolder = [this]() -> QCoro::Task<QString> {
      QDir().mkpath(folder());
      co_return folder();
    };
    // Takes the path by value so that it lives in the coroutine's frame while the parse is held at
    // the gate.
    made.parsePsd = [this](QString path) -> QCoro::Task<bridge::PsdTemplateParseResult> {
      parsed.append(QFileInfo(path).fileName());
      // Counts the parses between here and the gate's opening; maxParsing keeps the peak. The
      // count falls before the scripted failure is thrown, so a failing parse does not leave it
      // raised.
      ++parsing;
      maxParsing = std::max(maxParsing, parsing);
      co_await parseGate.pass();
      --parsing;
      if (failingParse) throw std::runtime_error("unsupported colour mode");
      bridge::PsdTemplateParseResult answer = result;  // QCoro moves from what co_return names
      co_return answer;
    };
    made.pickPsdFile = [this]() -> QCoro::Task<std::optional<QString>> { co_return picked; };
    return made;
  }

  QString folder() const { return root.filePath("vexilo_ai/jigsaw/psd"); }
  QString inFolder(const QString& name) const { return folder() + '/' + name; }
  // Lists plain files only, in name order, so that the whole folder can be compared with one
  // literal list.
  QStringList folderFiles() const { return QDir(folder()).entryList(QDir::Files, QDir::Name); }

  // Runs a complete import of a fake file. The content need not be a PSD because the parse is
  // scripted. If the import gives nothing, the failure is recorded and an empty meta is returned,
  // so the caller goes on.
  PsdTemplateMeta importFile(const QString& name) {
    const QString source = outside.filePath(name);
    writeFile(source, "8BPS fake");
    picked = source;
    const auto meta = runUntilDone(service.importPsdAndParse());
    EXPECT_TRUE(meta.has_value());
    return meta.value_or(PsdTemplateMeta{});
  }

  QList<PsdTemplateMeta> list() { return runUntilDone(service.listTemplates()); }

  QTemporaryDir root;
  // Holds the files a user would pick, apart from the template folder under root, so that a copy
  // can be told from its source.
  QTemporaryDir outside;
  bridge::PsdTemplateParseResult result = twoSlots();
  bool failingParse = false;
  std::optional<QString> picked;
  QStringList parsed;
  int parsing = 0;
  int maxParsing = 0;
  AnswerGate parseGate;
  PsdTemplateService service;
};

TEST_F(JigsawPsdStoreTest, ImportCopiesThePsdInLowerCaseAndWritesItsFilesAndAUniqueNameTheSecondTime) {
  const PsdTemplateMeta first = importFile("a.PSD");
  // Slot 0 has a mask but no cover in the list, because the engine sent no cover bytes for it. The
  // source's ".PSD" has become ".psd".
  EXPECT_EQ(folderFiles(), (QStringList{"a.preview.png", "a.psd", "a.psd.meta.json", "a.slot_0.mask.png",
                                        "a.slot_1.cover.png", "a.slot_1.mask.png"}));
  EXPECT_EQ(contentOf(inFolder("a.psd")), "8BPS fake");
  EXPECT_EQ(contentOf(inFolder("a.preview.png")), "preview");
  EXPECT_EQ(contentOf(inFolder("a.slot_1.mask.png")), "mask1");
  EXPECT_EQ(contentOf(inFolder("a.slot_1.cover.png")), "cover1");
  // A missing cover is recorded as an empty path, unlike a missing mask or preview, whose path is
  // recorded all the same.
  EXPECT_EQ(first.slots.value(0).coverPath, "") << "nothing lies over slot 0";
  EXPECT_EQ(first.slots.value(1).coverPath, inFolder("a.slot_1.cover.png"));
  EXPECT_EQ(first.id, "a");
  EXPECT_EQ(first.name, "a");
  EXPECT_EQ(first.photoCount, 2);
  EXPECT_EQ(first.canvasWidth, 800);
  EXPECT_EQ(first.slots.value(0).maskPath, inFolder("a.slot_0.mask.png"));
  EXPECT_EQ(first.slots.value(0).width, 300.5);

  // The same source name again: a.psd is taken, so the suffix _1 goes into the id, the display
  // name and the file names alike, and the first import's files are left alone.
  const PsdTemplateMeta second = importFile("a.PSD");
  EXPECT_EQ(second.id, "a_1");
  EXPECT_EQ(second.name, "a_1");
  EXPECT_EQ(second.psdPath, inFolder("a_1.psd"));
  EXPECT_TRUE(QFileInfo::exists(inFolder("a_1.psd.meta.json")));
}

TEST_F(JigsawPsdStoreTest, MetaFileIsReadByPythonWithItsKeysInOrderAndWholeRectanglesAsFloats) {
  result.slots[1].left = 400;
  importFile("海报.psd");
  // Python reads 400.0 as a float and 400 as an int, so the printed type shows whether the file
  // itself holds a fraction digit. json.load keeps the order of the keys, which lets their order
  // be checked too.
  const QString keys = runPython3Snippet(R"(
import json, sys
meta = json.load(open(sys.argv[1], encoding='utf-8'))
print(','.join(meta.keys()))
print(','.join(meta['slots'][1].keys()))
print(meta['name'], meta['slots'][0]['name'], type(meta['slots'][1]['left']).__name__, meta['slots'][1]['left'])
print(type(meta['canvasWidth']).__name__)
)", {inFolder("海报.psd.meta.json")});
  EXPECT_EQ(keys,
            "id,name,psdPath,previewPath,canvasWidth,canvasHeight,photoCount,slots\n"
            "index,name,left,top,width,height,maskPath,coverPath\n"
            "海报 照片1 float 400.0\n"
            "int");
}

TEST_F(JigsawPsdStoreTest, NoPlaceholderLayerAndEmptyEngineImagesWriteNoImageFilesButRecordTheirPaths) {
  result.slots.clear();
  const PsdTemplateMeta empty = importFile("plain.psd");
  EXPECT_EQ(empty.photoCount, 0);
  EXPECT_TRUE(empty.slots.isEmpty());
  // Checks the raw text, so the meta must be written compactly, with no spaces after colons or
  // commas, and an empty slot list must appear as [] rather than be left out.
  EXPECT_TRUE(contentOf(inFolder("plain.psd.meta.json")).contains("\"photoCount\":0,\"slots\":[]"));

  result = twoSlots();
  result.preview_png.clear();
  // Only slot 0 loses its mask; slot 1 still has bytes, so its file must be written. One empty
  // image does not stop the others.
  result.slots[0].mask_png.clear();
  const PsdTemplateMeta bare = importFile("bare.psd");
  EXPECT_FALSE(QFileInfo::exists(inFolder("bare.preview.png")));
  EXPECT_FALSE(QFileInfo::exists(inFolder("bare.slot_0.mask.png")));
  EXPECT_TRUE(QFileInfo::exists(inFolder("bare.slot_1.mask.png")));
  // The paths are recorded although no file was written, so a path in a meta is no promise that
  // the file exists.
  EXPECT_EQ(bare.previewPath, inFolder("bare.preview.png"));
  EXPECT_EQ(bare.slots.value(0).maskPath, inFolder("bare.slot_0.mask.png"));
}

TEST_F(JigsawPsdStoreTest, FailedParseKeepsNoCopyAndCancelOrVanishedFileImportsNothing) {
  failingParse = true;
  writeFile(outside.filePath("broken.psd"), "x");
  picked = outside.filePath("broken.psd");
  EXPECT_THROW(runUntilDone(service.importPsdAndParse()), std::runtime_error);
  EXPECT_FALSE(QFileInfo::exists(inFolder("broken.psd")));

  failingParse = false;
  // No picked path stands for a cancelled file dialog. The next pick names a file that was never
  // created. Both give an empty result instead of an exception.
  picked.reset();
  EXPECT_FALSE(runUntilDone(service.importPsdAndParse()).has_value());
  picked = outside.filePath("gone.psd");
  EXPECT_FALSE(runUntilDone(service.importPsdAndParse()).has_value());
  // Only the first import reached the parser; the cancelled and the vanished file were dropped
  // before it.
  EXPECT_TRUE(parsed == QStringList{"broken.psd"});
}

TEST(JigsawPsdMetaTest, ReadsEachFieldLenientlyAndRefusesValuesOfAnotherType) {
  struct Case {
    const char* json;
    bool reads;
    int canvasWidth;
    const char* name;
  };
  // A fraction is cut off (1200.7 gives 1200), null and absent fields take their defaults, and a
  // number is accepted as a name. A string where a number belongs, a slot list or slot of the
  // wrong kind, a root that is not an object, or broken JSON refuses the whole meta, even when the
  // bad value sits inside one slot.
  const Case cases[] = {
      {R"({"canvasWidth":1200.7,"name":"x"})", true, 1200, "x"},
      {R"({"canvasWidth":null,"name":42})", true, 0, "42"},
      {R"({})", true, 0, ""},
      {R"({"canvasWidth":"1200"})", false, 0, ""},
      {R"({"slots":{}})", false, 0, ""},
      {R"({"slots":[1]})", false, 0, ""},
      {R"({"slots":[{"left":"3"}]})", false, 0, ""},
      {R"([])", false, 0, ""},
      {R"({"name":)", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const auto meta = PsdTemplateMeta::fromJson(c.json);
    // Has to be fatal, since the checks below dereference meta.
    ASSERT_EQ(meta.has_value(), c.reads);
    if (!c.reads) continue;
    EXPECT_EQ(meta->canvasWidth, c.canvasWidth);
    EXPECT_EQ(meta->name, c.name);
  }
  // The index 2.9 is cut to 2, the whole number 7 is read as 7.0, and the fields left out become 0
  // or an empty text.
  const auto slot = PsdTemplateMeta::fromJson(R"({"slots":[{"index":2.9,"left":7,"maskPath":"/m.png"}]})");
  ASSERT_TRUE(slot.has_value());
  EXPECT_EQ(slot->slots.value(0), (PsdTemplateSlotMeta{2, "", 7.0, 0, 0, 0, "/m.png", ""}));
}

// For "/t/a.psd.PSD" only the last ".PSD" is taken off, so the mask keeps "a.psd" in its name. The
// meta file's name is instead appended to the full PSD name.
TEST(JigsawPsdMetaTest, DerivedFileNamesReplaceOnlyTheFinalPsdInAnyCase) {
  EXPECT_EQ(psdPreviewFilePath("/t/海报_1.psd"), "/t/海报_1.preview.png");
  EXPECT_EQ(psdMaskFilePath("/t/a.psd.PSD", 3), "/t/a.psd.slot_3.mask.png");
  EXPECT_EQ(psdMetaFilePath("/t/a.psd"), "/t/a.psd.meta.json");
}

TEST_F(JigsawPsdStoreTest, ListingReparsesSortsByNameWithoutCaseAndSkipsBrokenOrOrphanedMetas) {
  for (const char* name : {"gamma", "alpha", "Beta", "orphan"}) importFile(QString(name) + ".psd");
  // Leaves a meta without its PSD. The next lines make the opposite case: a PSD that exists beside
  // a meta whose canvasWidth is a string, which the reader refuses.
  QFile::remove(inFolder("orphan.psd"));
  writeFile(inFolder("broken.psd"), "x");
  writeFile(inFolder("broken.psd.meta.json"), R"({"psdPath":")" + inFolder("broken.psd").toUtf8() + R"(","canvasWidth":"1"})");
  parsed.clear();

  QStringList names;
  for (const PsdTemplateMeta& meta : list()) names.append(meta.name);
  // A comparison that minds case would put "Beta" first, as capitals sort before small letters.
  EXPECT_EQ(names, (QStringList{"alpha", "Beta", "gamma"}));
  // One parse for each template listed; parsed was cleared after the imports, so these three come
  // from the listing alone. The skipped metas cause no parse, and the checks below show that they
  // stay on disk.
  EXPECT_EQ(parsed.size(), 3);
  EXPECT_TRUE(QFileInfo::exists(inFolder("orphan.psd.meta.json")));
  EXPECT_TRUE(QFileInfo::exists(inFolder("broken.psd.meta.json")));
}

TEST_F(JigsawPsdStoreTest, RenameStoresTheTrimmedNameAndIgnoresBlanks) {
  const PsdTemplateMeta meta = importFile("a.psd");
  const QByteArray before = contentOf(psdMetaFilePath(meta.psdPath));
  runUntilDone(service.renameTemplateDisplayName(meta, "   "));
  EXPECT_EQ(contentOf(psdMetaFilePath(meta.psdPath)), before);

  // Only the spaces at the ends go; the one between the words belongs to the name.
  runUntilDone(service.renameTemplateDisplayName(meta, "  婚礼 海报 "));
  const auto renamed = PsdTemplateMeta::fromJson(contentOf(psdMetaFilePath(meta.psdPath)).toStdString());
  ASSERT_TRUE(renamed.has_value());
  EXPECT_EQ(renamed->name, "婚礼 海报");
  // Listing parses the PSD again, so this shows that the new name survives the parse instead of
  // falling back to the file's name.
  EXPECT_EQ(list().value(0).name, "婚礼 海报");
}

TEST_F(JigsawPsdStoreTest, DeleteRemovesPreviewCoversMetaAndPsdWhenMasksAreAlreadyGone) {
  const PsdTemplateMeta meta = importFile("a.psd");
  const PsdTemplateMeta kept = importFile("b.psd");
  // With the masks gone, deleting must carry on past files that don't exist. The second template
  // shows that only the files of the given one are removed.
  QFile::remove(meta.slots[0].maskPath);
  QFile::remove(meta.slots[1].maskPath);
  runUntilDone(service.deleteTemplate(meta));
  EXPECT_EQ(folderFiles(), (QStringList{"b.preview.png", "b.psd", "b.psd.meta.json", "b.slot_0.mask.png",
                                        "b.slot_1.cover.png", "b.slot_1.mask.png"}));
  EXPECT_EQ(list().value(0).id, kept.id);
}

// A meta file is read back from disk: one that names files elsewhere is neither listed nor followed.
TEST_F(JigsawPsdStoreTest, MetaNamingFilesOutsideTheFolderIsNotListedAndDeletesNothingThere) {
  const PsdTemplateMeta genuine = importFile("a.psd");
  const QString victim = outside.filePath("victim.png");
  const QString victimPsd = outside.filePath("victim.psd");
  writeFile(victim, "keep");
  writeFile(victimPsd, "keep");
  QFile::link(outside.path(), inFolder("linked"));

  struct Crafted {
    const char* file;
    PsdTemplateMeta meta;
  };
  // Each crafted meta is a copy of the genuine one with a single path changed, so one bad path
  // must be enough to keep it out of the list.
  PsdTemplateMeta outsidePsd = genuine;
  outsidePsd.psdPath = victimPsd;
  PsdTemplateMeta outsideMask = genuine;
  outsideMask.slots[0].maskPath = victim;
  PsdTemplateMeta dotDot = genuine;
  // This path starts with the template folder's own text and then climbs out through "..", so
  // comparing prefixes alone would accept it.
  dotDot.previewPath = inFolder(QDir(folder()).relativeFilePath(victim));
  PsdTemplateMeta throughLink = genuine;
  // No ".." here: the path looks as if it stayed inside and leaves the folder only through the
  // link, which shows once links are resolved.
  throughLink.slots[1].maskPath = inFolder("linked/victim.png");
  const Crafted crafted[] = {{"x1.psd.meta.json", outsidePsd},
                             {"x2.psd.meta.json", outsideMask},
                             {"x3.psd.meta.json", dotDot},
                             {"x4.psd.meta.json", throughLink}};
  // With the genuine meta gone, only the crafted ones could be listed. The genuine PSD stays, so
  // the metas that still name it are not skipped merely for lacking their PSD.
  QFile::remove(psdMetaFilePath(genuine.psdPath));
  for (const Crafted& c : crafted) writeFile(inFolder(c.file), QByteArray::fromStdString(c.meta.toJson()));

  EXPECT_TRUE(list().isEmpty());
  // Deletes with the crafted metas passed in directly, so deleteTemplate has to check the paths
  // itself and can't rely on the listing having filtered them.
  for (const Crafted& c : crafted) runUntilDone(service.deleteTemplate(c.meta));
  EXPECT_EQ(contentOf(victim), "keep");
  EXPECT_EQ(contentOf(victimPsd), "keep");

  // A preview that is a link to a file elsewhere: writing it is refused, and deleting the template removes
  // the link itself, never what it points to.
  QFile::remove(genuine.previewPath);
  ASSERT_TRUE(QFile::link(victim, genuine.previewPath));
  // The parse succeeds, so the exception comes from storing its result: written through the link,
  // the preview's bytes would replace the victim's content.
  EXPECT_THROW(runUntilDone(service.parseAndPersist(genuine.psdPath, "a")), std::runtime_error);
  EXPECT_EQ(contentOf(victim), "keep");
  runUntilDone(service.deleteTemplate(genuine));
  EXPECT_EQ(contentOf(victim), "keep");
  // Asks for the link itself, because QFileInfo::exists follows links and would find the victim,
  // which is still there.
  EXPECT_FALSE(QFileInfo(genuine.previewPath).isSymLink());
  EXPECT_FALSE(QFileInfo::exists(genuine.psdPath));
}

TEST_F(JigsawPsdStoreTest, OverlappingListingsNeverParseTogetherAndThoseWhoWaitedShareOneFurtherListing) {
  importFile("a.psd");
  importFile("b.psd");
  parsed.clear();
  maxParsing = 0;
  parseGate.close();
  QCoro::Task<QList<PsdTemplateMeta>> first = service.listTemplates();
  QCoro::Task<QList<PsdTemplateMeta>> second = service.listTemplates();
  QCoro::Task<QList<PsdTemplateMeta>> third = service.listTemplates();
  // All three listings have started, but only one parse waits at the gate; the other two listings
  // wait for the first to finish.
  EXPECT_EQ(parseGate.heldCount(), 1u);
  parseGate.open();
  EXPECT_EQ(runUntilDone(std::move(first)).size(), 2);
  EXPECT_EQ(runUntilDone(std::move(second)).size(), 2);
  EXPECT_EQ(runUntilDone(std::move(third)).size(), 2);
  EXPECT_EQ(maxParsing, 1);
  // Four parses rather than six: the first listing reads both files, then the second and third
  // share one further pass. That pass starts after they asked, so they don't get a result that was
  // already under way.
  EXPECT_EQ(parsed, (QStringList{"a.psd", "b.psd", "a.psd", "b.psd"}));
}

}  // namespace

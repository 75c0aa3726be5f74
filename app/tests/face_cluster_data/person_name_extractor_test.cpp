// The three stages of name extraction in order, with scripted word lists and a scripted recogniser; and
// the word lists the app ships.
#include <gtest/gtest.h>

#include <stdexcept>

#include "run_until_done.h"
#include "service/native/person_name_extractor.h"

namespace {

using Names = QList<std::optional<QString>>;

// Records what the extractor asks of the lists and the recogniser, and answers as scripted.
struct Script {
  QString surnames = QStringLiteral("王\n欧阳");
  QString englishNames = QStringLiteral("john");
  bool listsFail = false;
  Names recognised;
  bool recogniserFails = false;
  int listReads = 0;
  QList<QStringList> recogniserCalls;
};

// The lambdas hold the script by reference, so the Script must outlive the extractor. The lists
// are already loaded on return, so listsFail and the list texts must be set before this call,
// while recognised and recogniserFails are read at each recogniser call.
std::unique_ptr<PersonNameExtractor> extractorFor(Script& script) {
  auto read = [&script](const QString& path) -> std::expected<QString, QString> {
    ++script.listReads;
    if (script.listsFail) return std::unexpected(QStringLiteral("missing ") + path);
    return path.contains(QStringLiteral("surnames")) ? script.surnames : script.englishNames;
  };
  // The texts are taken by value so that the coroutine owns its copy. The call is recorded before
  // the throw, so a failing recogniser still counts as called.
  auto recognise = [&script](QStringList texts) -> QCoro::Task<Names> {
    script.recogniserCalls.append(texts);
    if (script.recogniserFails) throw std::runtime_error("engine not initialised");
    co_return script.recognised;
  };
  auto extractor = std::make_unique<PersonNameExtractor>(read, recognise);
  test_support::runUntilDone(extractor->initialize());
  return extractor;
}

PersonNameResult extract(PersonNameExtractor& extractor, const QStringList& texts) {
  return test_support::runUntilDone(extractor.extractPersonName(texts));
}

// The number in each expected result tells which stage answered: 3 for a label, 2 for the
// recogniser, 1 for the word lists and 0 when nothing was found.
TEST(PersonNameExtractor, EachStageAnswersOnlyWhenTheOnesBeforeFoundNothing) {
  const QString longLabel = QStringLiteral("姓名：Name: ABCDEFGHIJKLMNO");  // 21 after 姓名：, 15 after Name:
  // At 65 characters this is too long to be accepted as a recognised name.
  const QString tooLongName = QString(65, QChar(u'李'));
  struct Case {
    const char* label;
    QStringList texts;
    Names recognised;
    bool recogniserFails;
    PersonNameResult expected;
    bool recogniserCalled;
  };
  // Padding is trimmed from a recognised name, so 欧阳小雨 wins with four characters against two. When
  // the recogniser fails, 王小明 wins although it is the second text, because 王 stands ahead of 欧阳 in
  // the scripted list.
  const std::vector<Case> cases{
      {"label wins", {"合影留念", "姓名：王小明"}, {QStringLiteral("李雷")}, false, {QStringLiteral("王小明"), 3}, false},
      {"english label", {"Name: John Smith"}, {}, false, {QStringLiteral("John Smith"), 3}, false},
      {"long 姓名 value falls to name", {longLabel}, {}, false, {QStringLiteral("ABCDEFGHIJKLMNO"), 3}, false},
      {"blank label value", {"Name:   "}, {std::nullopt}, false, {std::nullopt, 0}, true},
      {"longest recognised name",
       {"a", "b", "c"},
       {std::nullopt, QStringLiteral("李雷"), QStringLiteral(" 欧阳小雨 ")},
       false,
       {QStringLiteral("欧阳小雨"), 2},
       true},
      {"first of equal length", {"a", "b"}, {QStringLiteral("李雷"), QStringLiteral("王五")}, false, {QStringLiteral("李雷"), 2}, true},
      {"unusable names fall back", {"王小明"}, {tooLongName, QStringLiteral("  ")}, false, {QStringLiteral("王小明"), 1}, true},
      {"failing recogniser falls back", {"欧阳小雨", "王小明"}, {}, true, {QStringLiteral("王小明"), 1}, true},
      {"nothing anywhere", {"合影留念", "2024"}, {std::nullopt, std::nullopt}, false, {std::nullopt, 0}, true},
  };
  for (const Case& c : cases) {
    // A fresh script for each case, so recogniserCalls starts empty and shows only what this case
    // caused.
    Script script;
    script.recognised = c.recognised;
    script.recogniserFails = c.recogniserFails;
    auto extractor = extractorFor(script);
    EXPECT_EQ(extract(*extractor, c.texts), c.expected) << c.label;
    EXPECT_EQ(!script.recogniserCalls.isEmpty(), c.recogniserCalled) << c.label;
  }
}

TEST(PersonNameExtractor, TheRecogniserGetsTheTextsUntrimmedInOrder) {
  Script script;
  auto extractor = extractorFor(script);
  // The empty text is passed on as well, so the recogniser's list matches the input index by
  // index.
  extract(*extractor, {" 合影 ", "", "留念"});
  ASSERT_EQ(script.recogniserCalls.size(), 1);
  EXPECT_EQ(script.recogniserCalls.front(), (QStringList{" 合影 ", "", "留念"}));
}

TEST(PersonNameExtractor, WithoutWordListsOnlyDottedNamesAreFoundAndTheLoadIsNotRepeated) {
  Script script;
  script.listsFail = true;
  auto extractor = extractorFor(script);
  // The count after a failed load is taken as the baseline, so the test does not depend on how
  // many files were tried. The next initialize must add none, even though the first one loaded
  // nothing.
  const int readsAfterFirstLoad = script.listReads;
  test_support::runUntilDone(extractor->initialize());
  EXPECT_EQ(script.listReads, readsAfterFirstLoad);
  EXPECT_TRUE(extractor->lexicon().isEmpty());
  // Both texts would be found with the default script, but each needs its own word list. The
  // dotted name below is judged by its form alone.
  EXPECT_EQ(extract(*extractor, {"王小明", "John"}), (PersonNameResult{std::nullopt, 0}));
  EXPECT_EQ(extract(*extractor, {"王小明", "买买提·艾力"}), (PersonNameResult{QStringLiteral("买买提·艾力"), 1}));
}

TEST(PersonNameExtractor, ListsLoadOnce) {
  Script script;
  auto extractor = extractorFor(script);
  test_support::runUntilDone(extractor->initialize());
  // One read for each list; the second initialize adds none.
  EXPECT_EQ(script.listReads, 2);
  EXPECT_EQ(extractor->lexicon().surnameOrder, (QStringList{"王", "欧阳"}));
}

TEST(PersonNameExtractor, TheShippedListsHoldCommonSurnamesAndGivenNames) {
  const auto surnames = PersonNameExtractor::readBundledAsset(QLatin1String(PersonNameExtractor::kSurnamesAsset));
  const auto englishNames = PersonNameExtractor::readBundledAsset(QLatin1String(PersonNameExtractor::kEnglishNamesAsset));
  // ASSERT ends the test here on failure, because dereferencing an expected that holds an error is
  // undefined behaviour.
  ASSERT_TRUE(surnames.has_value()) << surnames.error().toStdString();
  ASSERT_TRUE(englishNames.has_value()) << englishNames.error().toStdString();
  const PersonNameLexicon lists = PersonNameLexicon::fromTexts(*surnames, *englishNames);
  EXPECT_EQ(lists.surnameOrder.size(), lists.surnames.size()) << "each surname once";
  // The place matters because a surname's score falls with its position in the list.
  EXPECT_EQ(lists.surnameOrder.indexOf(QStringLiteral("王")), 0);
  for (const char* surname : {"李", "张", "欧阳", "司马", "诸葛"}) EXPECT_TRUE(lists.surnames.contains(QString::fromUtf8(surname))) << surname;
  for (const char* name : {"john", "mary", "james", "emma"}) EXPECT_TRUE(lists.englishNames.contains(QLatin1String(name))) << name;
  // A missing asset gives an error, which a caller can tell apart from an empty list.
  EXPECT_FALSE(PersonNameExtractor::readBundledAsset(QStringLiteral("assets/txt/none.txt")).has_value());
}

}  // namespace

// The word-list rules of person-name extraction on single texts, with small lists made for each case.
#include <gtest/gtest.h>

#include "utils/person_name_rules.h"

namespace {

using namespace person_name_rules;

PersonNameLexicon lexicon(const QString& surnames, const QString& englishNames = QStringLiteral("john")) {
  return PersonNameLexicon::fromTexts(surnames, englishNames);
}

TEST(PersonNameRules, ListFilesDropCommentsAndBlanksAndKeepTheSurnameOrder) {
  // The input mixes CRLF endings, padding and a # set directly against the text: #李 is a comment,
  // not a surname. English names come out in lower case.
  const PersonNameLexicon lists = PersonNameLexicon::fromTexts(QStringLiteral("# comment\n王\r\n\n  欧阳 \n#李\n张"),
                                                               QStringLiteral("John\r\n# x\n MARY \n\n"));
  EXPECT_EQ(lists.surnameOrder, (QStringList{"王", "欧阳", "张"}));
  EXPECT_EQ(lists.surnames.size(), 3);
  EXPECT_EQ(lists.englishNames, (QSet<QString>{"john", "mary"}));
}

TEST(PersonNameRules, LabelValuesComeFromAfterTheFirstColonOfEitherWidth) {
  struct Case {
    const char* text;
    const char* label;
    std::optional<QString> value;
  };
  // The label matches in either case and also inside a longer word such as username. Only blanks
  // after the colon are skipped, so a second label stays in the value: the last Name row yields
  // "Name: Tom", not "Tom".
  const std::vector<Case> cases{
      {"姓名：王小明", "姓名", QStringLiteral("王小明")},
      {"姓名: 李雷 ", "姓名", QStringLiteral("李雷")},
      {"Name: Li Lei", "name", QStringLiteral("Li Lei")},
      {"NAME：Li Lei", "name", QStringLiteral("Li Lei")},
      {"username: tom", "name", QStringLiteral("tom")},
      {"Name:   ", "name", std::nullopt},
      {"Name：  \tName: Tom", "name", QStringLiteral("Name: Tom")},
      {"合影留念", "姓名", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(extractAfterColon(QString::fromUtf8(c.text), QString::fromUtf8(c.label)), c.value) << c.text;
}

TEST(PersonNameRules, FullWidthLabelWithNothingAfterItFallsBackToTheAsciiColon) {
  // The only full-width label ends the text and so has no value. The ASCII colon then supplies
  // one, which runs to the end of the text and includes the second label.
  EXPECT_EQ(extractAfterColon(QStringLiteral("name: 李雷 name："), QStringLiteral("name")), QStringLiteral("李雷 name："));
}

TEST(PersonNameRules, ChineseNamesNeedAListedSurnameAndAGivenNameOfOneToTen) {
  const PersonNameLexicon lists = lexicon(QStringLiteral("王\n欧阳\n欧"));
  struct Case {
    const char* text;
    bool likely;
  };
  // The bounds with 王: ten characters after it pass, eleven do not, and none at all is no name. A
  // dot inside the text does not rule it out.
  for (const Case& c : {Case{"王小明", true}, Case{"欧阳小雨", true}, Case{"王", false}, Case{"李雷", false},
                        Case{"王小明abc", false}, Case{"王一二三四五六七八九十", true}, Case{"王一二三四五六七八九十壹", false},
                        Case{"王一二三四五六七八九十壹贰叁肆", false}, Case{"欧·阳小雨", true}}) {
    EXPECT_EQ(isLikelyChineseBySurname(QString::fromUtf8(c.text), lists), c.likely) << c.text;
  }
  EXPECT_FALSE(isLikelyChineseBySurname(QStringLiteral("王小明"), lexicon(QString())));
}

// The expected scores add up from three parts. The base is 120 less 0.08 for each position in the
// list, but not below 20. A given name of one or two characters adds 20 and one of five adds 8. A
// dot adds 22, so 王·小明 gets 120 + 20 + 22 = 162.
TEST(PersonNameRules, ChineseScoresFollowSurnamePositionGivenNameLengthAndDots) {
  QString surnames;
  // The base reaches 20 after 1250 positions. With three surnames and 1500 distinct fillers ahead
  // of it, 赵 has index 1503, and 120 - 120.24 falls below the floor, so 赵小明 gets 20 + 20 = 40.
  for (int i = 0; i < 1500; ++i) surnames += QStringLiteral("㐀%1\n").arg(i);  // fillers to push 赵 far down
  const PersonNameLexicon lists = lexicon(QStringLiteral("王\n李\n欧阳\n") + surnames + QStringLiteral("赵\n"));
  struct Case {
    const char* text;
    double score;
  };
  const std::vector<Case> cases{
      {"王小明", 140.0},                          // first surname, short given name
      {"李雷", 140.0 - 0.08},                     // one position down
      {"欧阳小雨", 140.0 - 0.16},                 // the compound surname is tried first
      {"王一二三四五", 128.0},                     // a given name of five scores 8
      {"王·小明", 162.0},                         // the dot bonus
      {"赵小明", 40.0},                           // so far down that the base stops at 20
      {"张小明", 0.0},                            // surname not listed
      {"王", 0.0},
  };
  // 0.08 has no exact binary form, so the scores are compared with a small tolerance.
  for (const Case& c : cases) EXPECT_NEAR(scoreChineseNameBySurname(QString::fromUtf8(c.text), lists), c.score, 1e-9) << c.text;
}

TEST(PersonNameRules, TheLongestListedPrefixIsTheSurnameThatScores) {
  // 欧 is listed first, but 欧阳小雨 is scored by 欧阳 at the second position.
  const PersonNameLexicon lists = lexicon(QStringLiteral("欧\n欧阳"));
  EXPECT_NEAR(scoreChineseNameBySurname(QStringLiteral("欧阳小雨"), lists), 120.0 - 0.08 + 20.0, 1e-9);
  EXPECT_NEAR(scoreChineseNameBySurname(QStringLiteral("欧小雨"), lists), 140.0, 1e-9);
}

TEST(PersonNameRules, MinorityNamesAreTwoToFourDottedCjkParts) {
  struct Case {
    const char* text;
    bool likely;
  };
  // Both dot characters separate parts. A part may be a single character, but a part of seven, a
  // fifth part, a Latin part or an empty part before the dot each fail.
  for (const Case& c : {Case{"买买提·艾力", true}, Case{"买买提・艾力", true}, Case{"阿·依·古·丽", true},
                        Case{"阿·依·古·丽·娜", false}, Case{"一二三四五六七·艾力", false}, Case{"买买提艾力", false},
                        Case{"买买提·Ali", false}, Case{"·艾力", false}, Case{"艾·力", true}}) {
    EXPECT_EQ(isLikelyMinorityNameWithDot(QString::fromUtf8(c.text)), c.likely) << c.text;
  }
}

TEST(PersonNameRules, EnglishNamesNeedLetterPiecesAndOneListedName) {
  const PersonNameLexicon lists = lexicon(QStringLiteral("王"), QStringLiteral("john\nmary"));
  struct Case {
    const char* text;
    bool likely;
  };
  // A hyphen does not split a piece: Mary-Ann is looked up whole and fails although mary is
  // listed. It passes in the check after the loop, where mary-ann itself is in the list.
  for (const Case& c : {Case{"John Smith", true}, Case{"Mary-Ann O'Neil", false}, Case{"mary o'neil", true},
                        Case{"John3", false}, Case{"Smith", false}, Case{"J", false}, Case{"John A B C D", false},
                        Case{"  JOHN  ", true}}) {
    EXPECT_EQ(isLikelyEnglishByNameList(QString::fromUtf8(c.text), lists), c.likely) << c.text;
  }
  EXPECT_TRUE(isLikelyEnglishByNameList(QStringLiteral("Mary-Ann O'Neil"), lexicon(QString(), QStringLiteral("mary-ann"))));
}

TEST(PersonNameRules, FallbackPicksTheBestScoreAndTheEarlierTextOnTies) {
  const PersonNameLexicon lists = lexicon(QStringLiteral("王\n欧阳"), QStringLiteral("john\nsmith"));
  struct Case {
    QStringList texts;
    std::optional<QString> name;
    double score;
  };
  // 欧阳 is second in the list, so 欧阳小雨 gets 139.92 and loses to the later 王小明 at 140. Two listed
  // English names score 70 against 60 for one. John Doe and Mary John tie at 60, since mary is not
  // listed here, and the earlier text is kept.
  const std::vector<Case> cases{
      {{"欧阳小雨", "王小明"}, QStringLiteral("王小明"), 140.0},
      {{"John Smith", "John Doe"}, QStringLiteral("John Smith"), 70.0},
      {{"John Doe", "Mary John"}, QStringLiteral("John Doe"), 60.0},
      {{"买买提·艾力", "John Smith"}, QStringLiteral("买买提·艾力"), 99.6},
      {{" 王·小明 ", "买买提·艾力"}, QStringLiteral("王·小明"), 162.0},
      {{"合影留念", "", "2024"}, std::nullopt, 0.0},
  };
  for (const Case& c : cases) {
    const std::optional<PersonNameCandidate> best = fallbackBestCandidateFromLexicons(c.texts, lists);
    ASSERT_EQ(best.has_value(), c.name.has_value()) << c.texts.join(u'|').toStdString();
    // The ASSERT has already shown that both sides agree, so this skips only the case that expects
    // no name, where there is nothing to dereference.
    if (!best) continue;
    EXPECT_EQ(best->text, *c.name);
    EXPECT_NEAR(best->score, c.score, 1e-9);
  }
}

}  // namespace

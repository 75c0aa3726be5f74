// The people-count field of the detection settings: typing keeps four digits, the parsed threshold with its
// default and bounds, when the form may be saved, and the threshold the form hands back.
#include <gtest/gtest.h>

#include "smart_pick/page/dialogs/sp_people_count.h"

namespace {

// Runs the people-count text through its three stages: the filter for typed text, the parse with
// its validity check, and the merge into the settings the form returns. The filter drops what is
// not a digit before it cuts to four, so "12ab3" keeps its 3, and a minus sign simply vanishes.
TEST(SpPeopleCountTest, TypingKeepsAtMostFourDigits) {
  EXPECT_EQ(spFilterPeopleInput(QStringLiteral("12ab3")), QStringLiteral("123"));
  EXPECT_EQ(spFilterPeopleInput(QStringLiteral("12345")), QStringLiteral("1234")) << "a fifth digit is refused";
  EXPECT_EQ(spFilterPeopleInput(QStringLiteral("abc")), QString());
  EXPECT_EQ(spFilterPeopleInput(QStringLiteral("-5")), QStringLiteral("5"));
}

TEST(SpPeopleCountTest, TheThresholdAndTheCheckFollowTheText) {
  struct Case {
    const char* text;
    int threshold;
    bool validWhenSkipping;
  };
  // Text without a number parses to the default 10 yet is not valid. "0" is raised to the lower
  // bound 1 and is refused too, while 1500 is lowered to 999 and accepted. A threshold in range
  // therefore does not prove that the text may be saved.
  for (const Case& row : {Case{"", 10, false}, Case{"  ", 10, false}, Case{"abc", 10, false}, Case{"0", 1, false},
                          Case{"1", 1, true}, Case{" 12 ", 12, true}, Case{"010", 10, true}, Case{"999", 999, true},
                          Case{"1500", 999, true}, Case{"9999", 999, true}}) {
    const QString text = QString::fromLatin1(row.text);
    EXPECT_EQ(spParsePeopleThreshold(text), row.threshold) << row.text;
    EXPECT_EQ(spPeopleCountValid(true, text), row.validWhenSkipping) << row.text;
    EXPECT_TRUE(spPeopleCountValid(false, text)) << row.text << ": the group exception off accepts anything";
  }
}

TEST(SpPeopleCountTest, TheFormHandsBackTheParsedThresholdWhetherOrNotTheExceptionIsOn) {
  const SpSmartPickSettings off = SpSmartPickSettings{}.copyWith({.closedEyeSkipGroupOverN = false});
  // An empty field cannot block saving while the exception is off, so the result still needs a
  // usable number.
  EXPECT_EQ(spSettingsFormResult(off, QStringLiteral("")).closedEyeGroupPeopleThreshold, 10);
  EXPECT_EQ(spSettingsFormResult(off, QStringLiteral("25")).closedEyeGroupPeopleThreshold, 25);
  const SpSmartPickSettings on = SpSmartPickSettings{}.copyWith({.closedEyeSkipGroupOverN = true});
  const SpSmartPickSettings result = spSettingsFormResult(on, QStringLiteral("1500"));
  EXPECT_EQ(result.closedEyeGroupPeopleThreshold, 999);
  EXPECT_TRUE(result.closedEyeSkipGroupOverN);
  EXPECT_TRUE(spSettingsFormResult(SpSmartPickSettings{}, QStringLiteral("010")).equalsSettings(SpSmartPickSettings{}))
      << "010 over a stored 10 is no change";
}

}  // namespace

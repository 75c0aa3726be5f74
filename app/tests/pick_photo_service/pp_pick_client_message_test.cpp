// Browser messages of a pick connection: lenient integers, the ranges every value is brought into, the
// text limits, frames that are refused, and the watermark revision.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "pick_photo/service/pp_pick_client_message.h"
#include "pick_photo/service/pp_wm_revision.h"

namespace {

using json = nlohmann::json;

// Feeds JSON text to the message decoder and compares the typed message it returns, or the empty
// optional that stands for a refusal. The integer and id set readers and the nesting check are
// also called directly, on values that are awkward to reach through a whole frame. The last test
// covers ppWmRevision, which computes a number from the pick options alone. The tests share no
// state and need no order.
TEST(PpPickClientMessageTest, IntegersAreReadLenientlyWithinSixtyFourBits) {
  // A number loses its fraction toward zero, but a text must be a whole integer. Values outside
  // the range give nothing instead of the nearest limit. The library holds -9223372036854775809 as
  // a double, which rounds to exactly -2^63, a value that would fit; it still has to be refused.
  const struct {
    const char* value;
    std::optional<std::int64_t> read;
  } cases[] = {{"12", 12},
               {"-4", -4},
               {"3.9", 3},
               {"-3.9", -3},
               {"\"12\"", 12},
               {"\"-7\"", -7},
               {"\"1.5\"", std::nullopt},
               {"\"abc\"", std::nullopt},
               {"\"\"", std::nullopt},
               {"true", std::nullopt},
               {"null", std::nullopt},
               {"[1]", std::nullopt},
               {"9223372036854775807", INT64_MAX},
               {"9223372036854775808", std::nullopt},
               {"-9223372036854775809", std::nullopt},
               {"1e30", std::nullopt},
               {"\"99999999999999999999\"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ppClientInteger(json::parse(c.value)), c.read) << c.value;
  // 3 and "3" fall together, 4.5 becomes 4, and the entries that are no integers are dropped
  // without refusing the rest.
  EXPECT_EQ(ppClientIdSet(json::parse(R"([3, "3", 4.5, "x", null, 99])")), (PpPackageIds{3, 4, 99}));
  EXPECT_TRUE(ppClientIdSet(json::parse(R"({"a": 1})")).empty());
  EXPECT_TRUE(ppClientIdSet(json::parse("7")).empty());
}

TEST(PpPickClientMessageTest, PhotoValuesAreClampedToTheirRanges) {
  // Integers are read leniently first and clamped afterwards: stars 3.9 becomes 3, and stars 9
  // becomes 5. The image id is read the same way, so "7" means 7.
  const struct {
    const char* frame;
    PpPhotoField field;
    std::int64_t value;
  } cases[] = {
      {R"({"type":"setStars","imageId":"7","stars":3.9})", PpPhotoField::Stars, 3},
      {R"({"type":"setStars","imageId":7,"stars":9})", PpPhotoField::Stars, 5},
      {R"({"type":"setStars","imageId":7,"stars":-2})", PpPhotoField::Stars, 0},
      {R"({"type":"setStatus","imageId":7,"status":7})", PpPhotoField::Status, 1},
      {R"({"type":"setStatus","imageId":7,"status":-1})", PpPhotoField::Status, 0},
      {R"({"type":"setFlag","imageId":7,"flag":3})", PpPhotoField::Flag, 2},
      {R"({"type":"setFlag","imageId":7,"flag":"2"})", PpPhotoField::Flag, 2},
      {R"({"type":"setRecommended","imageId":7,"recommended":5})", PpPhotoField::Recommended, 1},
  };
  for (const auto& c : cases) {
    const auto message = ppDecodePickClientMessage(c.frame);
    ASSERT_TRUE(message) << c.frame;
    EXPECT_EQ(std::get<PpPhotoValueMessage>(*message), (PpPhotoValueMessage{c.field, 7, c.value})) << c.frame;
  }
}

TEST(PpPickClientMessageTest, TagsAndRemarkAreCutToTheirLimitsInWholeCharacters) {
  // Both value() and std::get throw on a refused frame or another message type, so a wrong result
  // fails the test instead of reading something invalid.
  const auto decoded = [](const json& frame) {
    return std::get<PpTagsRemarkMessage>(ppDecodePickClientMessage(QByteArray::fromStdString(frame.dump())).value());
  };
  EXPECT_EQ(decoded({{"type", "setTagsRemark"}, {"imageId", 7}, {"tags", "a"}}),
            (PpTagsRemarkMessage{7, QStringLiteral("a"), std::nullopt}));
  // An explicit null reads like a missing key: both leave the field without a value.
  EXPECT_EQ(decoded({{"type", "setTagsRemark"}, {"imageId", 7}, {"tags", nullptr}, {"remark", "好"}}),
            (PpTagsRemarkMessage{7, std::nullopt, QStringLiteral("好")}));
  const auto longOnes = decoded({{"type", "setTagsRemark"},
                                 {"imageId", 7},
                                 {"tags", std::string(600, 't')},
                                 {"remark", std::string(139, 'r') + "😀😀"}});
  EXPECT_EQ(longOnes.tags->size(), 512);
  // 139 letters and one emoji: 140 characters, the emoji whole.
  EXPECT_EQ(*longOnes.remark, QString(139, u'r') + QStringLiteral("😀"));
  // A tags value of the wrong type refuses the whole frame, as does a missing image id.
  EXPECT_FALSE(ppDecodePickClientMessage(R"({"type":"setTagsRemark","imageId":7,"tags":5})"));
  EXPECT_FALSE(ppDecodePickClientMessage(R"({"type":"setTagsRemark","tags":"a"})"));
}

// A control character would end the stored text at a NUL or draw as nothing: it is taken out, line breaks
// and tabs stay, and the limit counts what is left.
TEST(PpPickClientMessageTest, TagsAndRemarkLoseTheirControlCharactersBeforeTheCut) {
  // Texts holding a NUL are built with their length, since a plain literal would end there. The
  // literals are split after \x7f and \x9f because a following b or d would be read as another hex
  // digit. A text of controls alone becomes an empty text, not a missing one, and \r goes although
  // \n stays.
  const struct {
    std::string given;
    QString kept;
  } cases[] = {
      {std::string("evil\0.jpg", 9), QStringLiteral("evil.jpg")},
      {std::string("\0", 1), QString()},
      {"a\x01\x1f\x7f" "b", QStringLiteral("ab")},
      {"c\xc2\x85\xc2\x9f" "d", QStringLiteral("cd")},  // C1 controls
      {"line\nnext\tcell\r", QStringLiteral("line\nnext\tcell")},
      {"好\u200b😀", QStringLiteral("好\u200b😀")},  // formats and symbols are no controls
  };
  for (const auto& c : cases) {
    const json frame = {{"type", "setTagsRemark"}, {"imageId", 7}, {"tags", c.given}, {"remark", c.given}};
    const auto decoded = std::get<PpTagsRemarkMessage>(ppDecodePickClientMessage(QByteArray::fromStdString(frame.dump())).value());
    EXPECT_EQ(decoded.tags, c.kept) << frame.dump();
    EXPECT_EQ(decoded.remark, c.kept) << frame.dump();
  }
  // Without the five NULs 144 characters remain, and the cut then drops "tail".
  const std::string padded = std::string(140, 'r') + std::string(5, '\0') + "tail";
  const json frame = {{"type", "setTagsRemark"}, {"imageId", 7}, {"remark", padded}};
  EXPECT_EQ(std::get<PpTagsRemarkMessage>(ppDecodePickClientMessage(QByteArray::fromStdString(frame.dump())).value()).remark,
            QString(140, u'r'));
}

TEST(PpPickClientMessageTest, PackageMessagesAndRefusedFrames) {
  EXPECT_EQ(std::get<PpSelectPackagesMessage>(*ppDecodePickClientMessage(R"({"type":"setSelectedUpsellPackages","packageIds":[3,99,3]})")),
            (PpSelectPackagesMessage{{3, 99}}));
  EXPECT_EQ(std::get<PpConfirmPickMessage>(*ppDecodePickClientMessage(R"({"type":"confirmPick"})")), PpConfirmPickMessage{});
  EXPECT_TRUE(std::holds_alternative<PpRevokePickMessage>(*ppDecodePickClientMessage(R"({"type":"revokePick"})")));
  // The confirmPick frame is refused for its depth: the object and four arrays make five levels.
  // The last frame holds a byte that is not valid UTF-8.
  const char* refused[] = {
      "", "null", "[]", "\"setStars\"", "{", R"({"imageId":7})", R"({"type":5})", R"({"type":"dance"})",
      R"({"type":"setStars","imageId":7})", R"({"type":"setStars","stars":1})", R"({"type":"setStars","imageId":7,"stars":"x"})",
      R"({"type":"setStars","imageId":7,"stars":null})",
      R"({"type":"confirmPick","selectedPackageIds":[[[[1]]]]})",
      "{\"type\":\"setTagsRemark\",\"imageId\":7,\"tags\":\"\xff\"}",
  };
  for (const char* frame : refused) EXPECT_FALSE(ppDecodePickClientMessage(frame)) << frame;
  // Brackets inside texts are no nesting.
  EXPECT_TRUE(ppDecodePickClientMessage(R"({"type":"setTagsRemark","imageId":7,"tags":"[[[[[[\"]]"})"));
  // One array fewer makes four levels, which is still accepted.
  EXPECT_TRUE(ppDecodePickClientMessage(R"({"type":"confirmPick","selectedPackageIds":[[[1]]]})"));
  // Neither input is valid JSON, so the check has to work on the bare bytes: quotes open texts and
  // add no depth, brackets do.
  EXPECT_FALSE(ppJsonNestsDeeperThan(QByteArray(100'000, '"'), 4));
  EXPECT_TRUE(ppJsonNestsDeeperThan(QByteArray(100'000, '['), 4));
}

TEST(PpWmRevisionTest, EachWatermarkValueChangesItWithinFiftyThreeBits) {
  PpPickOptions base;
  base.wmText = QStringLiteral("ab");
  const std::int64_t revision = ppWmRevision(base);
  EXPECT_EQ(revision, ppWmRevision(base));
  EXPECT_GE(revision, 0);
  // Within 53 bits a browser can hold the revision exactly in its double-based numbers.
  EXPECT_LE(revision, kPpWmRevisionMask);
  std::vector<PpPickOptions> changed(9, base);
  changed[0].wmEnabled = 1;
  changed[1].wmType = 1;
  changed[2].wmLayout = 1;
  changed[3].wmGridIndex = 0;
  changed[4].wmOpacity = 31;
  changed[5].wmText = std::nullopt;
  changed[6].wmTextColor = 0;
  changed[7].wmImageFile = QStringLiteral("logo.png");
  // Text "a" and image "b" joined read "ab", the same as the base text. The revision differs only
  // if the border between the two fields counts.
  changed[8].wmText = QStringLiteral("a");
  changed[8].wmImageFile = QStringLiteral("b");
  for (std::size_t i = 0; i < changed.size(); ++i) EXPECT_NE(ppWmRevision(changed[i]), revision) << i;
  // Settings outside the watermark leave it alone.
  PpPickOptions other = base;
  other.pickMode = 0;
  other.tags = QStringLiteral("x");
  EXPECT_EQ(ppWmRevision(other), revision);
}

}  // namespace

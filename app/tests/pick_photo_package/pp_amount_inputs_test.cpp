// The yuan and count inputs: which texts each lets stand, what typing into a field through its window
// leaves there, and the exact parse of yuan text into cents with its display back.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <memory>
#include <optional>

#include "pick_photo/page/package/pp_amount_inputs.h"
#include "pick_photo/service/pp_pick_quota.h"

namespace {

TEST(PpAmountInputsTest, TheYuanInputLetsOnlyNonNegativeDecimalsOfFourPlacesAndTenIntegerDigitsStand) {
  struct Case {
    const char* text;
    bool accepted;
  };
  const Case cases[] = {
      {"", true},           {"12.3456", true},      {"12.34567", false}, {"1e5", false},
      {"1E5", false},       {"-1", false},          {"+1", false},       {"1,000", false},
      {"1.2.3", false},     {".", true},            {".5", true},        {"5.", true},
      {"007.50", true},     {"1 2", false},         {"１２", false},      {"1234567890", true},
      {"12345678901", false}, {"1234567890.1234", true}, {"abc", false},
  };
  const std::unique_ptr<NonNegativeDecimalTextInputFormatter> yuan(ppPriceYuanInputFormatter(nullptr));
  EXPECT_EQ(yuan->decimalRange(), 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(yuan->accepts(QString::fromUtf8(c.text)), c.accepted);
  }
}

TEST(PpAmountInputsTest, TheCountInputLetsOnlyUpToEightDigitsStand) {
  struct Case {
    const char* text;
    bool accepted;
  };
  const Case cases[] = {{"", true},      {"12345678", true}, {"123456789", false}, {"007", true},
                        {"12a", false}, {"1 2", false},     {" 12", false},       {"-1", false}};
  const std::unique_ptr<NonNegativeIntTextInputFormatter> count(ppNonNegativeIntInputFormatter(nullptr));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(count->accepts(QString::fromUtf8(c.text)), c.accepted);
  }
}

TEST(PpAmountInputsTest, ARefusedKeystrokeInAFieldHasNoEffect) {
  struct Case {
    bool yuan;
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {true, "12.34567", "12.3456"}, {true, "1e5", "15"},         {true, "-1.5", "1.5"},
      {true, "1.2.3", "1.23"},       {false, "123456789", "12345678"}, {false, "1a2", "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    QWidget window;
    auto* field = new QLineEdit(&window);
    if (c.yuan) {
      field->setValidator(ppPriceYuanInputFormatter(field));
    } else {
      field->setValidator(ppNonNegativeIntInputFormatter(field));
    }
    window.resize(300, 60);
    field->setGeometry(10, 10, 280, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, field->geometry().center());
    for (const char ch : QByteArray(c.typed)) {
      QTest::sendKeyEvent(QTest::KeyAction::Click, window.windowHandle(), Qt::Key_unknown, QChar(ch), {});
    }
    EXPECT_EQ(field->text(), QString::fromUtf8(c.shown));
  }
}

TEST(PpAmountInputsTest, YuanTextParsesExactlyIntoCentsWithHalvesAwayFromZero) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> cents;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"   ", std::nullopt},
      {".", 0},
      {"12.", 1200},
      {".5", 50},
      {"0.125", 13},
      {"1.005", 101},  // a binary double reads 1.00499…
      {"2.675", 268},
      {"12.3456", 1235},
      {"12.3449", 1234},
      {" 8.8 ", 880},
      {"007.50", 750},
      {"1234567890.9999", 123456789100},
      {"-1", std::nullopt},
      {"1e5", std::nullopt},
      {"1,000", std::nullopt},
      {"1.2.3", std::nullopt},
      {"99999999999999999999", std::nullopt},  // more yuan than cents can hold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ppParseYuanToCents(QString::fromUtf8(c.text)), c.cents);
  }
}

TEST(PpAmountInputsTest, ATypedPriceIsStoredInCentsAndShownBackInYuan) {
  struct Case {
    const char* typed;
    std::int64_t cents;
    const char* shown;
  };
  const Case cases[] = {{"12.3456", 1235, "12.35"}, {"12.30", 1230, "12.3"}, {"12", 1200, "12"}, {"0.004", 0, "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::optional<std::int64_t> cents = ppParseYuanToCents(QString::fromUtf8(c.typed));
    ASSERT_TRUE(cents.has_value());
    EXPECT_EQ(*cents, c.cents);
    EXPECT_EQ(ppPickFormatYuanFromCents(*cents), QString::fromUtf8(c.shown));
  }
}

}  // namespace

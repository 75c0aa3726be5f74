// The settings dialogs' tab bar and text boxes, driven through a window: taps report their tab (also the
// selected one) and only the selected tab is drawn green; typing stops at a length limit and at a refused
// character, and a box is made for the kind of text it takes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <vector>

#include "page/component/common/settings_text_box.h"
#include "pick_photo/page/package/pp_amount_inputs.h"
#include "pick_photo/page/settings/pp_settings_tab_bar.h"

namespace {

// How many pixels of `widget` are close to `colour`.
int pixelsNear(QWidget* widget, QColor colour) {
  // The grab renders the widget with its children in device pixels, so on a scaled screen the
  // count can exceed the widget's logical area. Callers should compare with a lower bound or with
  // zero, not with an exact number.
  const QImage shot = widget->grab().toImage();
  int found = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      // The differences of the three channels are added up, and the sum must stay below 30. A
      // pixel off by 10, 10 and 9 still counts, one off by 10 in each channel does not, so
      // strongly blended edges of letters drop out.
      if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
              std::abs(c.blue() - colour.blue()) < 30)
        ++found;
    }
  }
  return found;
}

// Each character travels as the text of a key event without a real key code, which lets characters
// such as 字 be typed. The events go to the window, so the target box must already have the focus.
void typeText(QWindow* window, const QString& text) {
  for (const QChar c : text) QTest::sendKeyEvent(QTest::KeyAction::Click, window, Qt::Key_unknown, c, {});
}

TEST(PpSettingsTabBarTest, TapsReportTheirTabAndOnlyTheSelectedOneIsGreen) {
  QWidget window;
  window.setStyleSheet(QStringLiteral("background: #1C1C1E;"));
  std::vector<int> tapped;
  auto* bar = new PpSettingsTabBar(1, [&tapped](int index) { tapped.push_back(index); }, &window);
  bar->move(10, 10);
  window.resize(400, 80);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QStringList labels{bar->tab(0)->text(), bar->tab(1)->text(), bar->tab(2)->text()};
  EXPECT_EQ(labels, (QStringList{QStringLiteral("基础设置"), QStringLiteral("安全设置"), QStringLiteral("套餐设置")}));
  // The gap is measured from the right edge of the first tab to the left edge of the second.
  EXPECT_EQ(bar->tab(1)->x() - (bar->tab(0)->x() + bar->tab(0)->width()), 20);

  struct Case {
    int tab;
  };
  // The bar starts with tab 1 selected and nothing here moves the selection, so both taps on tab 1
  // hit the selected tab.
  const Case cases[] = {{2}, {1}, {1}, {0}};
  for (const Case& c : cases) {
    QPushButton* tab = bar->tab(c.tab);
    // The click is sent to the window at the tab's mapped centre, so a tab that is covered or
    // misplaced would not report it.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, tab->mapTo(&window, tab->rect().center()));
  }
  EXPECT_EQ(tapped, (std::vector<int>{2, 1, 1, 0})) << "the selected tab reports its tap again";
  EXPECT_EQ(bar->selectedIndex(), 1) << "the bar leaves the selection to its owner";

  const QColor green = QColor::fromRgba(PpSettingsTabBar::kSelectedColour);
  // Every tab is selected in turn and all three are counted each time, which also catches a tab
  // that stays green after losing the selection.
  for (int selected = 0; selected < 3; ++selected) {
    SCOPED_TRACE(selected);
    bar->setSelectedIndex(selected);
    for (int index = 0; index < 3; ++index) {
      const int greenPixels = pixelsNear(bar->tab(index), green);
      if (index == selected) {
        // A full border of height 2 gives about twice the width in pixels, so asking for one width
        // leaves room for differences in drawing.
        EXPECT_GE(greenPixels, bar->tab(index)->width()) << "its label and its 2-high border";
      } else {
        EXPECT_EQ(greenPixels, 0);
      }
    }
  }
}

TEST(SettingsTextBoxTest, TypingStopsAtTheLimitAndAtRefusedCharacters) {
  struct Case {
    const char* name;
    SettingsTextBoxOptions options;
    QString typed;
    QString shown;
  };
  // The list is not const because the options of a case are moved into its box, so a case can be
  // run once only.
  std::vector<Case> cases;
  // The limit cuts off the surplus: of 25 characters typed one by one the first 20 stay and the
  // last five are dropped.
  cases.push_back({"a limit of 20", {.maxLength = 20}, QString(25, u'字'), QString(20, u'字')});
  cases.push_back({"no limit", {}, QString(25, u'字'), QString(25, u'字')});
  // A refused character does not end the input: "a" is dropped and the "3" after it is still
  // taken, giving "123".
  cases.push_back({"a count", {.validator = ppNonNegativeIntInputFormatter(nullptr), .inputHints = Qt::ImhDigitsOnly},
                   QStringLiteral("12a3"), QStringLiteral("123")});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    c.options.autofocus = true;
    auto* box = new SettingsTextBox(std::move(c.options), &window);
    box->setGeometry(10, 10, 300, 40);
    window.resize(320, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Focus may arrive with events still queued after the window is exposed. Without it the typed
    // keys would not reach the box.
    QCoreApplication::processEvents();
    EXPECT_TRUE(box->field()->hasFocus()) << "autofocus";
    typeText(window.windowHandle(), c.typed);
    EXPECT_EQ(box->field()->text(), c.shown);
  }
}

TEST(SettingsTextBoxTest, PlaceholderPrefixSuffixAndInputKindAreThoseGiven) {
  // These boxes are never shown, since the properties read below are set when a box is built.
  SettingsTextBox price({.placeholder = QStringLiteral("套餐价格"),
                         .validator = ppPriceYuanInputFormatter(nullptr),
                         .inputHints = Qt::ImhFormattedNumbersOnly,
                         .prefix = QStringLiteral("¥")});
  EXPECT_EQ(price.field()->placeholderText(), QStringLiteral("套餐价格"));
  EXPECT_EQ(price.field()->palette().color(QPalette::PlaceholderText), QColor::fromRgba(SettingsTextBox::kPlaceholderColour));
  ASSERT_NE(price.prefixLabel(), nullptr);
  EXPECT_EQ(price.prefixLabel()->text(), QStringLiteral("¥"));
  // A part that was not asked for does not exist at all, so code using these labels must expect
  // null.
  EXPECT_EQ(price.suffixLabel(), nullptr);
  EXPECT_TRUE(price.field()->inputMethodHints().testFlag(Qt::ImhFormattedNumbersOnly));
  EXPECT_NE(price.field()->validator(), nullptr);

  SettingsTextBox name({.placeholder = QStringLiteral("套餐名称"), .suffix = QStringLiteral("张")});
  EXPECT_FALSE(name.field()->inputMethodHints().testFlag(Qt::ImhDigitsOnly)) << "plain text by default";
  EXPECT_EQ(name.field()->validator(), nullptr);
  // 32767 is the default maximum length of a QLineEdit, so a box without a limit leaves it
  // unchanged.
  EXPECT_EQ(name.field()->maxLength(), 32767) << "Qt's own: free";
  ASSERT_NE(name.suffixLabel(), nullptr);
  EXPECT_EQ(name.suffixLabel()->text(), QStringLiteral("张"));
}

}  // namespace

// The push button that keeps its look: in every state a user can bring it to, and after every change of what
// it shows, the window shows what a plain push button of the same kind shows; once its look is kept, a repaint
// in an unchanged state copies it instead of having the style draw it again.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "page/component/common/app_style.h"
#include "page/component/common/kept_look_push_button.h"
#include "page/component/icon_font/icon_font.h"
#include "support/active_test_window.h"
#include "support/pump_until.h"

namespace {

constexpr QSize kButtonSize(120, 32);

// The largest difference of a colour channel between two pictures of one size. The kept look is the style's
// drawing over nothing, then over the window: antialiased edges may round a level apart.
int levelsApart(const QImage& a, const QImage& b) {
  EXPECT_EQ(a.size(), b.size());
  int worst = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
      const QColor p = a.pixelColor(x, y);
      const QColor q = b.pixelColor(x, y);
      worst = std::max({worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                        std::abs(p.blue() - q.blue())});
    }
  }
  return worst;
}

class KeptLookPushButtonTest : public ::testing::Test {
 public:  // the state table drives the fixture
  void SetUp() override {
    window = test_support::showActiveTestWindow(QSize(400, 200));
    ASSERT_NE(window, nullptr);
    // The app's buttons are drawn by its style sheet; a warning look is selected by a property.
    window->setStyleSheet(appStyleSheet() +
                          QStringLiteral("QPushButton#plainButton[warn=\"true\"] { border: 2px solid #C0392B; }"));
    kept = place(new KeptLookPushButton(window.get()), QPoint(20, 20));
    plain = place(new QPushButton(window.get()), QPoint(20, 100));
    QTest::mouseMove(window->windowHandle(), QPoint(2, 2));
    QCoreApplication::processEvents();
  }
  void TearDown() override { test_support::closeTestWindow(window); }

  QPushButton* place(QPushButton* button, QPoint at) const {
    button->setObjectName(app_style_names::kPlainButton);
    button->setText(QStringLiteral("选片预设"));
    button->setIcon(QIcon(IconFont::render(IconNames::flag_checked, QStringLiteral("#FFFFFF"), 16)));
    button->setIconSize(QSize(16, 16));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setGeometry(QRect(at, kButtonSize));
    button->show();
    return button;
  }
  // What the window shows over the button, after a repaint of the window.
  QImage seen(const QPushButton* button) const {
    window->repaint();
    return window->grab(QRect(button->pos(), button->size())).toImage().convertToFormat(QImage::Format_RGB32);
  }
  // The same change made to both buttons.
  void both(const std::function<void(QPushButton&)>& change) const {
    change(*kept);
    change(*plain);
  }
  void pointerOver(const QPushButton* button) const {
    QTest::mouseMove(window->windowHandle(), button->geometry().center());
    EXPECT_TRUE(test_support::pumpUntil([button] { return button->underMouse(); }));
  }

  std::unique_ptr<QWidget> window;
  QPushButton* kept = nullptr;
  QPushButton* plain = nullptr;
};

// How each button is brought to a state and, when the state needs the pointer or a held key, how it leaves it.
struct StateCase {
  const char* name;
  std::function<void(KeptLookPushButtonTest&, QPushButton&)> enter;
  std::function<void(KeptLookPushButtonTest&, QPushButton&)> leave;
};

TEST_F(KeptLookPushButtonTest, ShowsWhatAPlainButtonShowsInEveryState) {
  const auto nothing = [](KeptLookPushButtonTest&, QPushButton&) {};
  const StateCase cases[] = {
      {"at rest", nothing, nothing},
      {"hovered", [](KeptLookPushButtonTest& t, QPushButton& b) { t.pointerOver(&b); },
       [](KeptLookPushButtonTest& t, QPushButton&) {
         QTest::mouseMove(t.window->windowHandle(), QPoint(2, 2));
         QCoreApplication::processEvents();
       }},
      {"held down by the mouse",
       [](KeptLookPushButtonTest& t, QPushButton& b) {
         t.pointerOver(&b);
         QTest::mousePress(t.window->windowHandle(), Qt::LeftButton, {}, b.geometry().center());
         EXPECT_TRUE(b.isDown());
       },
       [](KeptLookPushButtonTest& t, QPushButton& b) {
         QTest::mouseRelease(t.window->windowHandle(), Qt::LeftButton, {}, b.geometry().center());
         QTest::mouseMove(t.window->windowHandle(), QPoint(2, 2));
         QCoreApplication::processEvents();
       }},
      {"focused", [](KeptLookPushButtonTest&, QPushButton& b) { b.setFocus(Qt::TabFocusReason); },
       [](KeptLookPushButtonTest&, QPushButton& b) { b.clearFocus(); }},
      {"disabled", [](KeptLookPushButtonTest&, QPushButton& b) { b.setEnabled(false); },
       [](KeptLookPushButtonTest&, QPushButton& b) { b.setEnabled(true); }},
      {"checked",
       [](KeptLookPushButtonTest&, QPushButton& b) {
         b.setCheckable(true);
         b.setChecked(true);
       },
       [](KeptLookPushButtonTest&, QPushButton& b) { b.setCheckable(false); }},
  };
  const QImage keptAtRest = seen(kept);
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.enter(*this, *kept);
    const QImage keptLook = seen(kept);
    QCoreApplication::processEvents();  // the state's look is kept
    EXPECT_LE(levelsApart(seen(kept), keptLook), 1) << "the kept look is what the style drew";
    c.leave(*this, *kept);
    c.enter(*this, *plain);
    const QImage plainLook = seen(plain);
    c.leave(*this, *plain);
    EXPECT_EQ(keptLook, plainLook);
  }
  EXPECT_EQ(seen(kept), keptAtRest) << "no state's look left behind";
}

TEST_F(KeptLookPushButtonTest, AChangeOfWhatItShowsShowsAtOnce) {
  const QIcon other(IconFont::render(IconNames::tianjiachajian, QStringLiteral("#FFFFFF"), 16));
  struct Case {
    const char* name;
    std::function<void(QPushButton&)> change;
  };
  const Case cases[] = {
      {"text", [](QPushButton& b) { b.setText(QStringLiteral("开启远程选片")); }},
      {"icon", [&other](QPushButton& b) { b.setIcon(other); }},
      {"size", [](QPushButton& b) { b.resize(150, 36); }},
      {"font", [](QPushButton& b) {  // the app's sheet sets the size, not the style
         QFont font = b.font();
         font.setItalic(true);
         b.setFont(font);
       }},
      {"a property the window's sheet selects on",
       [](QPushButton& b) {
         b.setProperty("warn", true);
         b.style()->unpolish(&b);
         b.style()->polish(&b);
       }},
      {"own style sheet", [](QPushButton& b) { b.setStyleSheet(QStringLiteral("background: #2BC87F;")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage before = seen(kept);
    const QImage plainBefore = seen(plain);
    both(c.change);
    const QImage after = seen(kept);
    EXPECT_NE(after, before) << "the change shows";
    EXPECT_NE(seen(plain), plainBefore) << "as it does on a plain button";
    EXPECT_EQ(after, seen(plain)) << "the same";
    QCoreApplication::processEvents();  // the changed look is kept
    EXPECT_LE(levelsApart(seen(kept), after), 1) << "and the kept look is what the style drew";
  }
}

TEST_F(KeptLookPushButtonTest, ARepaintInAnUnchangedStateCopiesTheKeptLook) {
  auto* button = static_cast<KeptLookPushButton*>(kept);
  seen(kept);
  QCoreApplication::processEvents();
  const int drawn = button->looksDrawn();
  for (int i = 0; i < 3; ++i) button->repaint();
  EXPECT_EQ(button->looksDrawn(), drawn);
  pointerOver(kept);
  button->repaint();
  QCoreApplication::processEvents();
  const int hovered = button->looksDrawn();
  EXPECT_GT(hovered, drawn) << "hovering has the style draw the hovered look";
  for (int i = 0; i < 3; ++i) button->repaint();
  EXPECT_EQ(button->looksDrawn(), hovered) << "and then keeps it";
}

}  // namespace

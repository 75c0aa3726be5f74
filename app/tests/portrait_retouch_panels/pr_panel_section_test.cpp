// Section headers, bodies and the side toolbar, driven through their window.
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "portrait_retouch/page/pr_adjust_side_toolbar.h"
#include "portrait_retouch/page/pr_panel_section.h"
#include "pr_panel_fixture.h"

namespace {

using pr_test::clickAt;

// Puts section headers, bodies and the side toolbar into a real window and drives them with
// pointer events sent to that window. Each test builds its widget, passes it to show and keeps a
// plain pointer for clicks and questions. The window takes ownership of the content, so those
// pointers hold until the fixture is destroyed or show is called again. Callbacks count into
// locals of the test, which shows which handler a click reached.
class PrPanelSectionTest : public testing::Test {
 protected:
  void show(QWidget* content, QSize size) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    // The stretch takes the spare height, so the content stays at the top at its own size.
    layout->addStretch(1);
    window->resize(size);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Parks the pointer in the far corner, so hover starts from a known place.
    QTest::mouseMove(window->windowHandle(), QPoint(size.width() - 1, size.height() - 1));
  }
  std::unique_ptr<QWidget> window;
};

TEST_F(PrPanelSectionTest, HeaderFlipsItsKeyAndOffersAnInertResetWhileDisabled) {
  PrSectionMap sections;
  int toggles = 0;
  int resets = 0;
  auto header = buildPrSectionHeaderFromMap(sections, QStringLiteral("skin"), QStringLiteral("皮肤调整"), [&] { ++toggles; });
  PrSectionHeader* h = header.get();
  show(header.release(), {300, 200});
  // A key that is missing from the map counts as closed, and the first click stores true.
  EXPECT_FALSE(h->expanded());
  EXPECT_FALSE(h->hasReset());
  clickAt(h, QPoint(250, 25));  // empty space on the right
  EXPECT_TRUE(sections.value(QStringLiteral("skin")));
  clickAt(h, QPoint(30, 25));
  EXPECT_FALSE(sections.value(QStringLiteral("skin")));
  EXPECT_EQ(toggles, 2);
  h->setReset([&] { ++resets; }, true);
  // A disabled reset swallows the click: it neither resets nor falls through to the header and
  // toggles the section.
  clickAt(h, h->resetRect().center());
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(toggles, 2);
  h->setReset([&] { ++resets; }, false);
  clickAt(h, h->resetRect().center());
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(toggles, 2);
}

TEST_F(PrPanelSectionTest, AClosedBodyTakesNoSpace) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* header = new PrSectionHeader(QStringLiteral("细节"), {});
  auto inner = std::make_unique<QWidget>();
  inner->setFixedHeight(40);
  QWidget* body = buildPrSectionBody(std::move(inner)).release();
  QWidget* divider = buildPrSectionDivider().release();
  layout->addWidget(header);
  layout->addWidget(body);
  layout->addWidget(divider);
  layout->addStretch(1);
  show(column, {300, 300});
  // The body adds 10 and 30 px of spacing to the 40 px of its content.
  EXPECT_EQ(divider->y(), PrSectionHeader::kHeight + 40 + 10 + 30);
  body->setVisible(false);
  // Hiding the body only posts a layout request. It is delivered and the layout activated here,
  // otherwise y could still be the old position.
  QCoreApplication::processEvents();
  column->layout()->activate();
  EXPECT_EQ(divider->y(), PrSectionHeader::kHeight);
}

TEST_F(PrPanelSectionTest, SideToolbarLightsTheSelectedAndHoveredButtons) {
  std::vector<int> selected;
  int crops = 0;
  auto* toolbar = new PrAdjustSideToolbar(2, [&](int i) { selected.push_back(i); }, [&] { ++crops; });
  show(toolbar, {45, 300});
  EXPECT_TRUE(toolbar->isLit(2));
  EXPECT_FALSE(toolbar->isLit(0));
  pr_test::moveTo(toolbar, toolbar->buttonRect(0).center());
  EXPECT_TRUE(toolbar->isLit(0));
  EXPECT_TRUE(toolbar->isLit(2));
  clickAt(toolbar, toolbar->buttonRect(0).center());
  clickAt(toolbar, toolbar->buttonRect(1).center());
  // The third button calls the crop callback and does not report a selection, so 2 is missing from
  // the list below.
  clickAt(toolbar, toolbar->buttonRect(2).center());
  EXPECT_EQ(selected, (std::vector<int>{0, 1}));
  EXPECT_EQ(crops, 1);
}

}  // namespace

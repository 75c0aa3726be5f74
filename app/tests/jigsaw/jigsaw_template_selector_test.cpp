// The template selector: its groups and buttons, SVG groups joining, the highlight by id, a click through
// the window selecting a template, and the grid thumbnail's cells.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "jigsaw/data/svg_template.h"
#include "jigsaw/data/template_presets.h"
#include "jigsaw/page/jigsaw_template_selector.h"
#include "jigsaw/page/jigsaw_template_thumbnail.h"
#include "support/entity_svg_texts.h"
#include "jigsaw_controller_fixture.h"
#include "pump_until.h"

namespace {

// The SVG templates in TemplatePresets outlive a single test, so the fixture empties them on both
// sides and no test sees another's. Tests set their templates, call show(), then act on the
// controller or the window and read the result back from the widgets.
class JigsawTemplateSelectorTest : public ::testing::Test {
 protected:
  void SetUp() override { TemplatePresets::setSvgTemplates({}); }
  void TearDown() override {
    // The selector was given the controller, so it goes first. Work still running is then waited
    // for, with a limit of five seconds, before the templates are emptied.
    selector.reset();
    controller.drainStartedWork(std::chrono::seconds(5));
    TemplatePresets::setSvgTemplates({});
  }

  // Templates set before this call are in the first build; ones set later need a notification from
  // the controller. A failed ASSERT_TRUE leaves only this function, not the test that called it.
  void show() {
    selector = std::make_unique<JigsawTemplateSelector>(controller, doubles_fetch());
    selector->resize(260, 700);
    selector->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(selector.get()));
    settle();
  }
  void settle() { QCoreApplication::processEvents(); }
  JigsawSvgTextFetch doubles_fetch() { return jigsawTestDeps(doubles).fetchSvgText; }

  // Each group's heading and button count, top to bottom.
  QList<std::pair<QString, int>> groups() const {
    QList<std::pair<QString, int>> found;
    // children() lists direct children in the order they were added, not by position, so the
    // result is top to bottom only while the groups are created in that order.
    for (QObject* child : selector->widget()->children()) {
      auto* group = qobject_cast<QWidget*>(child);
      if (!group || !group->objectName().startsWith("group")) continue;
      const QString title = group->findChild<QLabel*>()->text();
      int buttons = 0;
      // The search goes through nested widgets too, and the two prefixes keep the heading and
      // other widgets out of the count.
      for (QWidget* w : group->findChildren<QWidget*>())
        if (w->objectName().startsWith("grid_") || w->objectName().startsWith("svg_")) ++buttons;
      found.append({title, buttons});
    }
    return found;
  }

  QWidget* button(const QString& id) const { return selector->widget()->findChild<QWidget*>(id); }
  // Renders the button and reads the pixel halfway across and one row down from the top, where a
  // selected button shows its frame colour. The id must name an existing button.
  QColor frameOf(const QString& id) const {
    QWidget* b = button(id);
    return b->grab().toImage().pixelColor(b->width() / 2, 1);
  }

  JigsawControllerDoubles doubles;
  JigsawToolController controller{jigsawTestDeps(doubles)};
  std::unique_ptr<JigsawTemplateSelector> selector;
};

TEST_F(JigsawTemplateSelectorTest, GroupsHoldEachCountsTemplatesAndSvgCountsJoinInOrder) {
  show();
  const QList<std::pair<QString, int>> builtIn = {{"2张", 4}, {"3张", 7}, {"4张", 11}, {"5张", 9},
                                                  {"6张", 7}, {"7张", 4}, {"8张", 4}, {"9张", 2}};
  EXPECT_EQ(groups(), builtIn);

  TemplatePresets::setSvgTemplates({{0, {SvgTemplate{7, "z", "", 0, 0}.toJigsawTemplate()}},
                                    {4, {SvgTemplate{3, "f", "", 4, 0}.toJigsawTemplate()}},
                                    {12, {SvgTemplate{9, "t", "", 12, 0}.toJigsawTemplate()}}});
  controller.changeBgColor(Qt::black);  // any notification rebuilds
  settle();
  QList<std::pair<QString, int>> withSvg = builtIn;
  // Groups sort by number, so 0 comes before 2 and 12 after 9. The prepended group moves "4张" from
  // index 2 to 3, where one SVG template raises its 11 buttons to 12.
  withSvg.prepend({"0张", 1});
  withSvg[3].second = 12;
  withSvg.append({"12张", 1});
  EXPECT_EQ(groups(), withSvg);
}

TEST_F(JigsawTemplateSelectorTest, AClickSelectsAndTheHighlightFollowsTheIdAfterParsing) {
  const char svg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 40 40\"><rect id=\"slot-0\" "
                     "width=\"20\" height=\"40\" fill=\"#ff0000\"/></svg>";
  doubles.svgTexts.insert("http://h/4.svg", svg);
  TemplatePresets::setSvgTemplates({{4, {SvgTemplate{4, "f", "http://h/4.svg", 4, 0}.toJigsawTemplate()}}});
  show();
  QWidget* target = button("grid_3_2");
  ASSERT_NE(target, nullptr);
  // Sent to the window rather than the button, so the event finds its target by position, as a
  // real click does. The point is 26 pixels into the button, translated to the selector's
  // coordinates.
  QTest::mouseClick(selector->windowHandle(), Qt::LeftButton, {}, target->mapTo(selector.get(), QPoint(26, 26)));
  ASSERT_EQ(controller.state().selectedTemplate->id, QStringLiteral("grid_3_2"));
  settle();
  EXPECT_EQ(frameOf("grid_3_2"), QColor::fromRgba(0xFF00E64B));
  EXPECT_NE(frameOf("grid_2_1"), QColor::fromRgba(0xFF00E64B));

  QWidget* svgButton = button("svg_4");
  QTest::mouseClick(selector->windowHandle(), Qt::LeftButton, {}, svgButton->mapTo(selector.get(), QPoint(26, 26)));
  // The selected SVG template gets its slots from started work, so the state is read only after
  // that work has been waited for.
  controller.drainStartedWork(std::chrono::seconds(5));
  settle();
  ASSERT_FALSE(controller.state().selectedTemplate->svg()->slots.isEmpty());  // the parsed copy
  // The selection now holds the parsed copy, and the frame still shows because the id is the same.
  EXPECT_EQ(frameOf("svg_4"), QColor::fromRgba(0xFF00E64B));
  // Its thumbnail shows the art once loaded.
  ASSERT_TRUE(test_support::pumpUntil([&] { return selector->svgArt("http://h/4.svg").has_value(); }));
}

// Downloaded art that declares entities gets a thumbnail of the art as designed, none expanded or read.
TEST_F(JigsawTemplateSelectorTest, ThumbnailsOfArtWithEntitiesExpandNone) {
  const test_support::EntitySvgTexts texts;
  QList<JigsawTemplate> templates;
  for (qsizetype i = 0; i < texts.cases().size(); ++i) {
    const QString url = QStringLiteral("http://h/entities_%1.svg").arg(i);
    doubles.svgTexts.insert(url, texts.cases()[i].text);
    // Ids from 20 up keep the cases apart, and each has its own url, since the art is looked up by
    // url.
    templates.append(SvgTemplate{int(20 + i), "e", url, 1, 0}.toJigsawTemplate());
  }
  TemplatePresets::setSvgTemplates({{1, templates}});
  show();
  for (qsizetype i = 0; i < texts.cases().size(); ++i) {
    SCOPED_TRACE(texts.cases()[i].name.toStdString());
    const QString url = QStringLiteral("http://h/entities_%1.svg").arg(i);
    ASSERT_TRUE(test_support::pumpUntil([&] { return selector->svgArt(url).has_value(); }));
    EXPECT_TRUE(test_support::showsEntitySvgArt(*selector->svgArt(url)));
  }
}

TEST(JigsawTemplateThumbnail, TheTThumbnailShowsATopCellOverThreeColumns) {
  GridLayout t;
  for (const JigsawTemplate& found : TemplatePresets::allGridTemplates())
    if (found.id == "grid_4_6") t = *found.grid();
  QImage image(100, 100, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  paintJigsawGridThumbnail(painter, t, QRectF(0, 0, 100, 100));
  painter.end();
  const QColor cell = QColor::fromRgba(0xFF4A4A4A);
  const QColor line = QColor::fromRgba(0xFF18181A);
  // Lines at four tenths of the height and at three and seven tenths of the width below it.
  EXPECT_EQ(image.pixelColor(50, 20), cell);
  // The line is centred on y = 40, so it covers the rows on both sides, 39 and 40.
  EXPECT_EQ(image.pixelColor(50, 39), line);
  EXPECT_EQ(image.pixelColor(50, 40), line);
  EXPECT_EQ(image.pixelColor(15, 70), cell);
  EXPECT_EQ(image.pixelColor(30, 70), line);
  EXPECT_EQ(image.pixelColor(50, 70), cell);
  EXPECT_EQ(image.pixelColor(70, 70), line);
  EXPECT_EQ(image.pixelColor(85, 70), cell);
  EXPECT_EQ(image.pixelColor(30, 20), cell);  // no line through the top cell
}

}  // namespace

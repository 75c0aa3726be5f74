// The size dialog's rules on its own fields (ratio lock, the 65500 limit, the strip's computed side and its
// inverse search, refused empty fields) and the controller's update that follows a saved size.
#include <gtest/gtest.h>

#include <cmath>

#include "jigsaw/data/jigsaw_size_form.h"
#include "jigsaw/data/template_presets.h"
#include "jigsaw_controller_fixture.h"

namespace {

// Fields not set here keep the state's defaults, so a case with 0 × 0 is a state whose size was
// not chosen yet. Type 1 is used below for strips and type 2 for grids and SVG templates.
JigsawToolState sizedState(int type, int width, int height) {
  JigsawToolState state;
  state.jigsawType = type;
  state.jigsawWidth = width;
  state.jigsawHeight = height;
  return state;
}

// photos and imageSizes run in parallel by index. One landscape 4:3 photo and one portrait 3:4
// photo give scaled sides that round differently, which the strip sums below depend on.
JigsawToolState twoPhotoStrip(int longImageType, int width, int height) {
  JigsawToolState state = sizedState(1, width, height);
  state.longImageType = longImageType;
  state.photos = {"/p/a.jpg", "/p/b.jpg"};
  state.imageSizes = {QSize(4000, 3000), QSize(3000, 4000)};
  return state;
}

// toInt gives 0 for text that is no number, so an empty field and a field showing 0 look the same
// here. Checks that care about the text itself compare widthText or heightText.
QSize fields(const JigsawSizeForm& form) { return QSize(form.widthText().toInt(), form.heightText().toInt()); }

TEST(JigsawSizeFormTest, GridFieldsFollowTheLockedRatioWithinTheLimit) {
  struct Case {
    const char* name;
    QSize opening;
    bool widthField;
    const char* typed;
    QSize shown;
  };
  // The ratio is the opening width divided by the opening height. At ratio 2 a typed width of
  // 140000 is cut to 65500 and the height follows as 32750. A typed height of 40000 would need a
  // width of 80000, so the width stops at 65500 and the height itself is pulled back to 32750. A
  // width of 1 gives 0.5, which rounds up to 1.
  const Case cases[] = {
      {"unset sizes open as 1200 × 1200", QSize(0, 0), true, "600", QSize(600, 600)},
      {"70000 at ratio 1", QSize(1200, 1200), true, "70000", QSize(65500, 65500)},
      {"140000 at ratio 2", QSize(2400, 1200), true, "140000", QSize(65500, 32750)},
      {"a height whose width would pass the limit", QSize(2400, 1200), false, "40000", QSize(65500, 32750)},
      {"height at ratio 2", QSize(2400, 1200), false, "301", QSize(602, 301)},
      {"a width rounding to no height shows 0", QSize(2400, 1200), true, "1", QSize(1, 1)},
      {"text that is no number counts as 0", QSize(1200, 1200), true, "", QSize(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new form for each case keeps an earlier edit from changing the ratio or the fields the
    // next case starts with.
    JigsawSizeForm form(sizedState(2, c.opening.width(), c.opening.height()));
    // One field is typed and the other must be filled in by the form, so comparing both fields
    // checks the typed side's clamp and the computed side together.
    if (c.widthField) form.editWidth(c.typed);
    else form.editHeight(c.typed);
    EXPECT_EQ(fields(form), c.shown);
  }
  // The table types into its unset form, which overwrites the default in both fields. This form is
  // left untouched so that the opening text and the initial lock can be seen.
  JigsawSizeForm opened(sizedState(2, 0, 0));
  EXPECT_EQ(opened.widthText(), "1200");
  EXPECT_EQ(opened.heightText(), "1200");
  EXPECT_TRUE(opened.locked());
}

TEST(JigsawSizeFormTest, UnlockedSizesAreStoredAsTypedAndLockingAgainUsesTheOpeningRatio) {
  JigsawSizeForm form(sizedState(2, 2000, 1000));
  // toggleLock returns a message when it refuses and nothing when the toggle took effect, so an
  // empty result here means the form is now unlocked.
  EXPECT_FALSE(form.toggleLock().has_value());
  EXPECT_FALSE(form.locked());
  form.editWidth("3000");
  form.editHeight("1000");
  EXPECT_EQ(fields(form), QSize(3000, 1000));
  // With the lock on, a width of 3000 at ratio 2 would set the height to 1500. The height staying
  // at 1000 shows that an unlocked edit leaves the other field alone.
  form.editWidth("3000");
  EXPECT_EQ(form.heightText(), "1000");
  // The 65500 limit belongs to the field and not to the ratio, so it holds while unlocked too.
  form.editHeight("70000");
  EXPECT_EQ(form.heightText(), "65500");
  form.editHeight("1000");
  EXPECT_EQ(form.save(), QSize(3000, 1000));

  // Locking again keeps the width and recomputes the height from the ratio the form opened with,
  // 2000 / 1000 = 2, and not from the 3:1 pair on screen: 3000 / 2 = 1500.
  EXPECT_FALSE(form.toggleLock().has_value());
  EXPECT_EQ(fields(form), QSize(3000, 1500));
  EXPECT_EQ(form.save(), QSize(3000, 1500));
}

TEST(JigsawSizeFormTest, EmptyOrZeroFieldIsRefusedAndLongImagesAndSvgTemplatesKeepTheirLock) {
  JigsawSizeForm form(sizedState(2, 1200, 1200));
  // Unlocked first, so that emptying the height leaves the width at 1200 and the refusal can come
  // from the height alone.
  form.toggleLock();
  form.editHeight("");
  // save returns either a size or an error text. Comparing with std::unexpected checks both that
  // it failed and which message the user gets.
  EXPECT_EQ(form.save(), std::unexpected(QStringLiteral("请输入有效尺寸")));
  form.editHeight("0");
  EXPECT_FALSE(form.save().has_value());

  JigsawToolState svg = sizedState(2, 1200, 600);
  // The forms above have the same type 2 and do unlock, so it is the selected SVG template that
  // makes the ratio fixed here.
  svg.selectedTemplate = JigsawTemplate{"svg_1", "s", 2, TemplateType::svg, SvgLayout{}};
  JigsawSizeForm svgForm(svg);
  EXPECT_EQ(svgForm.toggleLock(), QStringLiteral("不规则模板不支持调整比例"));
  EXPECT_FALSE(svgForm.ratioAdjustable());
  JigsawSizeForm longForm(twoPhotoStrip(1, 4000, 8194));
  EXPECT_EQ(longForm.toggleLock(), QStringLiteral("长图模式不支持调整比例"));
  // A refused toggle must leave the lock as it was, not just return a message.
  EXPECT_TRUE(longForm.locked());
}

TEST(JigsawSizeFormTest, VerticalStripComputesItsHeightAndSearchesTheWidthForATypedHeight) {
  const JigsawToolState state = twoPhotoStrip(1, 4000, 8193);
  // At width 4000 a margin of 120 on both sides leaves 3760 for the photos. The landscape one
  // becomes 3760 × 3 / 4 = 2820 high, and the portrait one 3760 × 4 / 3 = 5013.33, cut to 5013.
  const JigsawStripSizer strip = JigsawStripSizer::of(state);
  // 2 × 120 + 2820 + 5013 + 120: each photo cut to whole pixels, as the file is written.
  EXPECT_EQ(strip.heightOfVerticalStrip(4000), 8193);
  JigsawSizeForm form(state);
  form.editWidth("4000");
  EXPECT_EQ(form.heightText(), "8193");
  // Rounding per photo means the height has no exact inverse, so the form searches for a width.
  // Both photos together add about 2 pixels of height for one of width, so the 7 pixels from 8193
  // to 8200 move the width by about 3, to 4003.
  form.editHeight("8200");
  const int found = form.widthText().toInt();
  EXPECT_EQ(found, 4003);
  // Neither neighbouring width may come closer to 8200 than the found one. A tie is accepted.
  for (int other : {found - 1, found + 1})
    EXPECT_LE(std::abs(strip.heightOfVerticalStrip(found) - 8200), std::abs(strip.heightOfVerticalStrip(other) - 8200));
  // The saved height is recomputed from the found width, so it is the height the strip really has
  // and may differ from the 8200 that was typed.
  EXPECT_EQ(form.save(), QSize(found, strip.heightOfVerticalStrip(found)));

  form.editWidth("40000");  // its strip would pass 65500: the widest strip that fits instead
  const int widest = form.widthText().toInt();
  EXPECT_EQ(form.heightText().toInt(), strip.heightOfVerticalStrip(widest));
  EXPECT_LE(strip.heightOfVerticalStrip(widest), 65500);
  // One more pixel of width must break the limit. Together with the check above this pins the
  // widest width exactly, without writing its value into the test.
  EXPECT_GT(strip.heightOfVerticalStrip(widest + 1), 65500);
}

TEST(JigsawSizeFormTest, HorizontalStripSavesTheHeightFromTheWidthAndTheOpeningRatioFirst) {
  const JigsawToolState state = twoPhotoStrip(2, 8000, 4000);
  const JigsawStripSizer strip = JigsawStripSizer::of(state);
  JigsawSizeForm form(state);
  form.editHeight("5000");
  EXPECT_EQ(form.widthText().toInt(), strip.widthOfHorizontalStrip(5000));
  // The opening ratio is 8000 / 4000 = 2. Saving takes the shown width, divides it by that ratio
  // to get a height, then computes the strip's width again from that height. The saved height
  // therefore need not be the 5000 that was typed.
  const int height = int(std::round(strip.widthOfHorizontalStrip(5000) / 2.0));
  EXPECT_EQ(form.save(), QSize(strip.widthOfHorizontalStrip(height), height));
  // A sizer without photos reports 0 and not the sum of its margins, and a target width of 0 is
  // answered with height 0.
  EXPECT_EQ(JigsawStripSizer{}.heightOfVerticalStrip(100), 0);
  EXPECT_EQ(strip.solveHeightByTargetWidth(0), 0);
}

TEST(JigsawSizeUpdateTest, SavedSizeSetsTheStripsCrossSizeOrRescalesGridPansAndSvgSlots) {
  JigsawControllerDoubles doubles;
  // The sizes the controller finds for the two paths. They match twoPhotoStrip, so the same height
  // of 8193 is expected at width 4000.
  doubles.sizes = {{"a", {4000, 3000}}, {"b", {3000, 4000}}};
  JigsawToolController controller(jigsawTestDeps(doubles));
  controller.addPhotos({"a", "b"});
  // The photo sizes arrive through work that addPhotos starts. They must be in the state before a
  // strip height can be computed from them.
  controller.drainStartedWork(std::chrono::seconds(5));
  // A drag offset other than zero is set first, so that the check after storing shows it was
  // reset.
  controller.updateDragOffset(QPointF(5, 5));
  // For a vertical strip the width is the side that counts. The height of 1 is deliberately
  // useless: the controller must replace it with the computed 8193.
  controller.storeChosenSize(QSize(4000, 1));
  EXPECT_EQ(controller.state().longImageWidth, 4000);
  EXPECT_EQ(QSize(controller.state().jigsawWidth, controller.state().jigsawHeight), QSize(4000, 8193));
  EXPECT_EQ(controller.state().dragOffset, QPointF());

  controller.changeJigsawType(2);
  controller.selectTemplate(TemplatePresets::getTemplatesByCount(2).front());
  controller.applyAutoScale(100);
  // The pan is set before the size changes, because it is the stored value that has to be rescaled
  // with the canvas, separately for x and y.
  controller.setImageCellOffset(0, QPointF(10, 10));
  controller.storeChosenSize(QSize(2400, 1200));
  EXPECT_EQ(controller.state().templateWidth, 2400);
  const QPointF pan = controller.state().imageCellOffsets[0];
  EXPECT_GT(pan.x(), 10);
  EXPECT_NEAR(pan.y(), 10, 1e-9);  // the height did not change

  SvgLayout layout{"https://example.test/t.svg", {}, QStringLiteral("<svg/>")};
  QPainterPath path;
  path.addRect(10, 20, 100, 50);
  // Index 3 at list position 0 tells the two apart: scaling must carry the slot's own index over
  // and not renumber it.
  layout.slots.append(SvgPhotoSlot{3, path, QRectF(10, 20, 100, 50)});
  controller.setJigsawSize(1000, 500);
  controller.selectTemplate(JigsawTemplate{"svg_9", "s", 1, TemplateType::svg, layout});
  controller.drainStartedWork(std::chrono::seconds(5));
  // The canvas is set to 1000 × 500 again after the selection's work has ended, so that the update
  // below scales by exactly 2 in x and 3 in y.
  controller.setJigsawSize(1000, 500);
  controller.setImageCellOffset(0, QPointF(4, 4));
  // 2000 / 1000 = 2 and 1500 / 500 = 3, so the slot (10, 20, 100, 50) becomes (20, 60, 200, 150)
  // and the pan (4, 4) becomes (8, 12). The bounds and the path are stored separately and must
  // both be scaled.
  controller.updateJigsawSize(2000, 1500);
  const SvgLayout* scaled = controller.state().selectedTemplate->svg();
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->slots.value(0).index, 3);
  EXPECT_EQ(scaled->slots.value(0).bounds, QRectF(20, 60, 200, 150));
  EXPECT_EQ(scaled->slots.value(0).path.boundingRect(), QRectF(20, 60, 200, 150));
  // The layout was built with svgContent set; the rescaled one must not carry it.
  EXPECT_FALSE(scaled->svgContent.has_value());
  EXPECT_EQ(controller.state().imageCellOffsets[0], QPointF(8, 12));
  // Lets the work the update started end while the controller and its doubles still exist.
  controller.drainStartedWork(std::chrono::seconds(5));
}

}  // namespace

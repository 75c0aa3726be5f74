// The SVG preview driven through its window: the loading state, photos clipped to their outlines over the
// art, slot elements hidden once filled and shown again after removal, empty-slot adds and swaps.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "jigsaw/data/svg_template.h"
#include "jigsaw/page/jigsaw_svg_template_preview.h"
#include "support/entity_svg_texts.h"
#include "jigsaw_controller_fixture.h"
#include "page/component/common/decoded_image_cache.h"
#include "pump_until.h"

namespace {

// Three slots over a white page: a square, a circle and a square, each drawn blue until filled.
const char kThreeSlotArt[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\" height=\"600\" viewBox=\"0 0 1200 600\">"
    "<rect width=\"1200\" height=\"600\" fill=\"#ffffff\"/>"
    "<rect id=\"slot-0\" x=\"0\" y=\"100\" width=\"400\" height=\"400\" fill=\"#0000ff\"/>"
    "<circle id=\"slot-1\" cx=\"600\" cy=\"300\" r=\"200\" fill=\"#0000ff\"/>"
    "<rect id=\"slot-2\" x=\"800\" y=\"100\" width=\"400\" height=\"400\" fill=\"#0000ff\"/></svg>";

class JigsawSvgPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    // The art has to be registered under its address before a test selects the template, because
    // the selection starts the fetch.
    doubles.svgTexts.insert("http://h/three.svg", kThreeSlotArt);
    // pickAnswer is read when the picker is called and not here, so a test can set it after SetUp
    // has run.
    pickers.pickOpenFile = [this](FilePickerTypeGroup) -> QCoro::Task<std::optional<QString>> {
      std::optional<QString> answer = pickAnswer;
      co_return answer;
    };
    controller.changeJigsawType(2);
    // Photos fill the slots in order, so every test starts with red in slot 0 and the other slots
    // empty.
    controller.addPhotos({photo("red", Qt::red)});
    preview = std::make_unique<JigsawSvgTemplatePreview>(controller, images, pickers, jigsawTestDeps(doubles).fetchSvgText);
    // Half the art's 1200 × 600 in both directions, so the fitted scale is 50 and the art fills
    // the window.
    preview->resize(600, 300);
    preview->show();
    // The mouse events go to windowHandle(), which exists once the window has been created, so the
    // tests wait until it is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
  }
  void TearDown() override {
    // The preview goes first, so that state changes made by the drained work find no widget left
    // to update.
    preview.reset();
    controller.drainStartedWork(std::chrono::seconds(5));
  }

  // Draining ends the controller's work, but the preview prepares its art through the event loop
  // as well. Both the finished auto scale and the modified art must be there before outlines and
  // pixels can be trusted to stay put.
  void selectAndSettle() {
    controller.selectTemplate(SvgTemplate{3, "three", "http://h/three.svg", 3, 0}.toJigsawTemplate());
    controller.drainStartedWork(std::chrono::seconds(5));
    ASSERT_TRUE(test_support::pumpUntil([this] { return !controller.state().needsAutoScale && preview->modifiedArt(); }));
  }

  // Returns the path of a new 400 × 400 photo of one colour. PNG keeps the colour exactly, and the
  // size is registered in the doubles, where the controller gets it.
  QString photo(const QString& name, QColor colour) {
    QImage image(QSize(400, 400), QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder.filePath(name + ".png");
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(image.save(path));
    doubles.sizes.insert(path, {400, 400});
    return path;
  }

  // Outlines are in the preview's own coordinates. Slot 0 covers x 0 to 400 and y 100 to 500 in
  // the art, so at scale 50 its centre is (100, 150).
  QPoint slotCentre(int i) const { return preview->slotOutline(i).boundingRect().center().toPoint(); }
  // Renders the preview anew at every call, so polling this sees the latest state.
  QColor shown(QPoint at) const { return preview->grab().toImage().pixelColor(at); }
  // Red, green, blue and white differ by 255 in at least one channel, so the margin of 8 allows
  // for blending without confusing two of them.
  bool showsNear(QPoint at, QColor colour) const {
    const QColor c = shown(at);
    return std::abs(c.red() - colour.red()) < 8 && std::abs(c.green() - colour.green()) < 8 &&
           std::abs(c.blue() - colour.blue()) < 8;
  }
  // Presses at the first point, moves through the others and releases at the last, so a path needs
  // at least one point. Callers add a short step near the start before the jump to the target.
  void drag(const QList<QPoint>& path) {
    QTest::mousePress(preview->windowHandle(), Qt::LeftButton, {}, path.front());
    for (qsizetype i = 1; i < path.size(); ++i) QTest::mouseMove(preview->windowHandle(), path[i]);
    QTest::mouseRelease(preview->windowHandle(), Qt::LeftButton, {}, path.back());
  }

  QTemporaryDir folder;
  JigsawControllerDoubles doubles;
  // Built from doubles, so doubles has to stay declared above it.
  JigsawToolController controller{jigsawTestDeps(doubles)};
  DecodedImageCache images;
  FilePickers pickers;
  std::optional<QString> pickAnswer;
  std::unique_ptr<JigsawSvgTemplatePreview> preview;
};

TEST_F(JigsawSvgPreviewTest, ShowsTheLoadingStateUntilParsedThenPhotosOverTheArt) {
  // Closed before the selection, so the download is held back and the loading state lasts long
  // enough to be examined.
  doubles.svgGate.close();
  controller.selectTemplate(SvgTemplate{3, "three", "http://h/three.svg", 3, 0}.toJigsawTemplate());
  QCoreApplication::processEvents();
  EXPECT_FALSE(preview->modifiedArt().has_value());
  // The corner shows the opaque dark loading background. The finished art would have a white page
  // there.
  EXPECT_EQ(shown(QPoint(5, 5)), QColor::fromRgba(0xFF18181A));
  doubles.svgGate.open();
  controller.drainStartedWork(std::chrono::seconds(5));
  ASSERT_TRUE(test_support::pumpUntil([this] { return !controller.state().needsAutoScale && preview->modifiedArt(); }));
  EXPECT_DOUBLE_EQ(controller.state().scale, 50);  // 1200 × 600 fitted into 600 × 300
  ASSERT_TRUE(test_support::pumpUntil([&] { return showsNear(slotCentre(0), Qt::red); }));
  // The circle slot is empty: its element stays as designed; the filled square's element is hidden.
  EXPECT_TRUE(showsNear(slotCentre(1), Qt::blue));
  // A filled slot's element stays in the art and is made transparent, which is what allows it to
  // be shown again later.
  EXPECT_TRUE(preview->modifiedArt()->contains("opacity=\"0\""));
  // Inside the circle's box but outside the circle: the white page.
  const QRectF circleBox = preview->slotOutline(1).boundingRect();
  // The circle has radius 100 around the middle of its 200 × 200 box. A point 3 pixels in from the
  // corner lies 97 away in x and in y, about 137 from the centre, and so outside the circle.
  EXPECT_TRUE(showsNear(circleBox.topLeft().toPoint() + QPoint(3, 3), Qt::white));
}

TEST_F(JigsawSvgPreviewTest, AnEmptySlotAddsTheNextPhotoAndRemovalShowsItsSlotAgain) {
  selectAndSettle();
  pickAnswer = photo("green", Qt::green);
  // The click is on slot 2, but slot 1 is the next free one. The green photo must appear there and
  // slot 2 must stay blue, since the photo list has no gaps.
  QTest::mouseClick(preview->windowHandle(), Qt::LeftButton, {}, slotCentre(2));  // the last slot
  ASSERT_TRUE(test_support::pumpUntil([&] { return controller.state().photos.size() == 2; }));
  ASSERT_TRUE(test_support::pumpUntil([&] { return showsNear(slotCentre(1), Qt::green); }));
  EXPECT_TRUE(showsNear(slotCentre(2), Qt::blue));

  // Clicking a filled slot selects its photo. The remove button acts on that selection, so the
  // index is checked before the button is used.
  QTest::mouseClick(preview->windowHandle(), Qt::LeftButton, {}, slotCentre(1));
  ASSERT_EQ(controller.state().currentIndex, 1);
  auto* remove = preview->findChild<QWidget*>("remove");
  ASSERT_TRUE(remove && remove->isVisible());
  // The click is sent to the preview's window, so the button's centre has to be translated into
  // the preview's coordinates.
  QTest::mouseClick(preview->windowHandle(), Qt::LeftButton, {}, remove->mapTo(preview.get(), remove->rect().center()));
  ASSERT_EQ(controller.state().photos.size(), 1);
  EXPECT_TRUE(test_support::pumpUntil([&] { return showsNear(slotCentre(1), Qt::blue); }));
}

TEST_F(JigsawSvgPreviewTest, DragsSwapOntoPhotosOnly) {
  selectAndSettle();
  controller.addPhoto(photo("green", Qt::green));
  controller.drainStartedWork(std::chrono::seconds(5));
  const QStringList before = controller.state().photos;
  // Slot 2 has no photo to swap with, so the order must stay exactly as it was.
  drag({slotCentre(0), slotCentre(0) + QPoint(6, 0), slotCentre(2)});  // onto the empty slot
  EXPECT_EQ(controller.state().photos, before);
  drag({slotCentre(0), slotCentre(0) + QPoint(6, 0), slotCentre(1)});
  EXPECT_EQ(controller.state().photos, (QStringList{before[1], before[0]}));
  // A drag source left set would mean that the preview still shows a drag after the button was
  // released.
  EXPECT_FALSE(controller.state().dragSourceIndex.has_value());
}

}  // namespace

namespace {

// Downloaded art that declares entities is drawn as designed, none expanded or read.
TEST_F(JigsawSvgPreviewTest, ArtWithEntitiesIsDrawnWithNoneExpanded) {
  const test_support::EntitySvgTexts texts;
  for (qsizetype i = 0; i < texts.cases().size(); ++i) {
    SCOPED_TRACE(texts.cases()[i].name.toStdString());
    const QString url = QStringLiteral("http://h/entities_%1.svg").arg(i);
    doubles.svgTexts.insert(url, texts.cases()[i].text);
    // The ids 20, 21 and so on differ for each case, which lets the wait below tell this template
    // from the one selected before it.
    controller.selectTemplate(SvgTemplate{int(20 + i), "e", url, 1, 0}.toJigsawTemplate());
    controller.drainStartedWork(std::chrono::seconds(5));
    // The id is part of the condition because the previous case's art already meets the other two.
    ASSERT_TRUE(test_support::pumpUntil([&] {
      return controller.state().selectedTemplate->id == QStringLiteral("svg_%1").arg(20 + i) &&
             !controller.state().needsAutoScale && preview->modifiedArt();
    }));
    // Cropped to the canvas, so the window around the art does not enter the comparison. It is
    // grabbed again at each poll.
    const auto artShown = [this] { return preview->grab().toImage().copy(preview->canvas().toAlignedRect()); };
    EXPECT_TRUE(test_support::pumpUntil([&] { return test_support::showsEntitySvgArt(artShown()); }));
  }
}

}  // namespace

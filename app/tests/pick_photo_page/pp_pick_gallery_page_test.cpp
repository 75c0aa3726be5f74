// The pick gallery in a window: keys, zoom, the filmstrip, compare mode and a list that changes under it,
// driven with the pointer and the keyboard.
#include <QDir>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QPushButton>
#include <QToolButton>

#include "photo_tools/pt_dialog_input.h"
#include "pick_photo/page/gallery/pp_gallery_compare_view.h"
#include "pick_photo/page/gallery/pp_gallery_filmstrip.h"
#include "pick_photo/page/gallery/pp_gallery_viewer.h"
#include "pick_photo/page/gallery/pp_gallery_watermark.h"
#include "pp_gallery_fixture.h"
#include "support/manual_clock.h"

namespace {

using namespace pp_gallery_test;
using test_support::ptClickOn;
using test_support::pumpUntil;

class PpPickGallery : public ::testing::Test {
 protected:
  // The start is a zero-based index, so open(4) shows the fifth photo. The photos are written and
  // the seams completed before the page is built, because the page takes both in its constructor.
  void open(int start, int count = 5) {
    controller.photos = writePhotos(folder, count);
    PpGallerySeams seams = controller.seams();
    seams.overlay = [this](const LocalPhoto& photo) { return watermark.overlayFor(photo); };
    page = std::make_unique<PickGalleryPage>(start, seams, images);
    page->resize(1280, 800);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  }
  // The first visible widget of that name; nullptr for a hidden one as well, which tests use to
  // check that something is not shown.
  template <class W>
  W* named(const char* name) const {
    for (W* widget : page->findChildren<W*>(QString::fromLatin1(name)))
      if (widget->isVisible()) return widget;
    return nullptr;
  }
  // Empty when the counter is hidden, as it is while comparing and with no photos.
  QString counterText() const {
    QLabel* counter = named<QLabel>("ppGalleryCounter");
    return counter == nullptr ? QString() : QTextDocumentFragment::fromHtml(counter->text()).toPlainText();
  }
  // Sends press and release to the window rather than to a widget, so the key takes the same way
  // through focus and shortcuts as a real one.
  void key(int code, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyPress(page->windowHandle(), static_cast<Qt::Key>(code), modifiers);
    QTest::keyRelease(page->windowHandle(), static_cast<Qt::Key>(code), modifiers);
  }
  PpGalleryViewer* viewer() const { return page->findChild<PpGalleryViewer*>(); }
  PpGalleryFilmstrip* filmstrip() const { return page->findChild<PpGalleryFilmstrip*>(); }
  // Removes widgets waiting for deletion first, then ends the running animations, so that checks
  // see the final state.
  void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    finishAnimations(*page);
  }

  QTemporaryDir folder;
  DecodedImageCache images;
  ControllerStandIn controller;
  // The callback repaints the page when a mark has changed; it can run before open has built the
  // page, hence the check for null.
  PpGalleryWatermark watermark{std::make_shared<ManualClock>(), [this] {
                                 if (page) page->update();
                               }};
  // Declared last, so it is destroyed before the controller, the cache and the watermark it works
  // with.
  std::unique_ptr<PickGalleryPage> page;
};

TEST_F(PpPickGallery, OpensOnTheStartPhotoAndStepsWithTheArrowsWithinTheList) {
  open(4);
  EXPECT_EQ(counterText(), QStringLiteral("5 / 5"));
  EXPECT_EQ(named<QLabel>("ppGalleryFileName")->text(), QStringLiteral("IMG_5.jpg"));
  key(Qt::Key_Right);
  // The last photo is the end of the list: stepping on neither wraps round nor moves.
  EXPECT_EQ(counterText(), QStringLiteral("5 / 5"));
  key(Qt::Key_Left);
  settle();
  EXPECT_EQ(counterText(), QStringLiteral("4 / 5"));
  // The photo shows once decoded, in its own colour, in the middle of the viewer.
  ASSERT_TRUE(pumpUntil([&] { return !viewer()->photoRect().isEmpty(); }));
  const QImage shown = viewer()->grab().toImage();
  const QColor middle = shown.pixelColor(shown.rect().center());
  // The fourth photo has index 3, and 3 × 67 gives a hue of 201. The tolerance of 8 allows for
  // what encoding and scaling do to the colour.
  const QColor expected = QColor::fromHsv(3 * 67 % 360, 200, 220);
  EXPECT_NEAR(middle.hue(), expected.hue(), 8);
  key(Qt::Key_Escape);
  // The page asks its controller to close it; here that only raises the counter.
  EXPECT_EQ(controller.closed, 1);
}

TEST_F(PpPickGallery, KeysMarkTheCurrentPhotoInStarModeAndToggleItInTickMode) {
  controller.state.pickMode = 1;
  open(0);
  // The photo already has the rating of the first key pressed below, which makes that key clear
  // it.
  controller.photos[0].stars = 3;
  controller.photos[0].flag = 2;
  page->refresh();
  key(Qt::Key_3);
  key(Qt::Key_P);
  // The keypad's 4 is no digit key of the main row: it is read by the character it types.
  key(Qt::Key_4, Qt::KeypadModifier);
  key(Qt::Key_Space);
  key(Qt::Key_Return);
  // Five keys give four calls: 3 on a photo with three stars sets 0, P sets the flag to 1, the
  // keypad's 4 sets four stars and Return opens the remark. Space does nothing in star mode.
  EXPECT_EQ(controller.calls, (std::vector<QString>{QStringLiteral("stars 1 0"), QStringLiteral("flag 1 1"),
                                                    QStringLiteral("stars 1 4"), QStringLiteral("remark 1")}));
  // Emptied so that the next comparison sees only what tick mode adds.
  controller.calls.clear();
  controller.state.pickMode = 0;
  page->refresh();
  key(Qt::Key_Space);
  EXPECT_EQ(controller.calls, (std::vector<QString>{QStringLiteral("toggle 1")}));
}

TEST_F(PpPickGallery, ZoomButtonsStepTheScaleAndTurnGreyAtTheirLimits) {
  open(1);
  QToolButton* zoomIn = named<QToolButton>("ppZoomIn");
  QToolButton* zoomOut = named<QToolButton>("ppZoomOut");
  ASSERT_NE(zoomIn, nullptr);
  ASSERT_NE(zoomOut, nullptr);
  // The page opens at scale 1, the lower limit.
  EXPECT_FALSE(zoomOut->isEnabled());
  // Four steps lead from 1 to the upper limit of 5. Each animation is finished before the next
  // click, so every step starts from a settled scale.
  for (int step = 0; step < 4; ++step) {
    ptClickOn(zoomIn);
    settle();
  }
  EXPECT_DOUBLE_EQ(viewer()->zoom().scale(), 5);
  EXPECT_FALSE(zoomIn->isEnabled());
  EXPECT_TRUE(zoomOut->isEnabled());
  // A click on the disabled button must leave the scale alone.
  ptClickOn(zoomIn);
  settle();
  EXPECT_DOUBLE_EQ(viewer()->zoom().scale(), 5);
  // Stepping to another photo goes back to the identity at once.
  key(Qt::Key_Right);
  // Checked without settle on purpose: an animated way back would still show a scaled transform
  // here.
  EXPECT_TRUE(viewer()->zoom().transform().isIdentity());
}

TEST_F(PpPickGallery, DoubleClickZoomsAboutThePointerAndBack) {
  open(0);
  const QPoint at(300, 200);
  QTest::mouseDClick(page->windowHandle(), Qt::LeftButton, {}, viewer()->mapTo(page.get(), at));
  settle();
  EXPECT_DOUBLE_EQ(viewer()->zoom().scale(), 3);
  // The point under the pointer stays fixed. At scale 3 about x = 300 the mapping is 3x - 600,
  // which takes 300 to 300.
  EXPECT_NEAR(viewer()->zoom().transform().map(QPointF(at)).x(), at.x(), 1e-6);
  QTest::mouseDClick(page->windowHandle(), Qt::LeftButton, {}, viewer()->mapTo(page.get(), at));
  settle();
  EXPECT_TRUE(viewer()->zoom().transform().isIdentity());
}

TEST_F(PpPickGallery, CompareBoxesCompareUpToFourPhotosAndTheLastOneLeftEndsComparing) {
  open(0, 6);
  PpGalleryFilmstrip* strip = filmstrip();
  QWidget* tiles = strip->strip();
  // The hovered tile's compare box.
  QTest::mouseMove(page->windowHandle(), tiles->mapTo(page.get(), strip->tileRect(2).center()));
  // The box belongs to the hovered tile, so the pointer is moved there first. The current photo
  // joins in by itself, which makes two photos after one click.
  ptClickOn(tiles, strip->compareBoxRect(2).center());
  settle();
  ASSERT_NE(named<QLabel>("ppCompareTitle"), nullptr);
  EXPECT_EQ(named<QLabel>("ppCompareTitle")->text(), QStringLiteral("正在对比2张照片"));
  EXPECT_EQ(counterText(), QString());
  // While comparing a click on a tile adds it.
  ptClickOn(tiles, strip->tileRect(3).center());
  ptClickOn(tiles, strip->tileRect(4).center());
  settle();
  EXPECT_EQ(named<QLabel>("ppCompareTitle")->text(), QStringLiteral("正在对比4张照片"));
  // Photos 1, 3, 4 and 5 are being compared, so a fifth is refused with an error and the four
  // stay.
  ptClickOn(tiles, strip->tileRect(5).center());
  EXPECT_EQ(controller.errors, (std::vector<QString>{QStringLiteral("最多只能对比4张照片")}));
  // Keys do nothing while comparing.
  key(Qt::Key_Escape);
  key(Qt::Key_Right);
  EXPECT_EQ(controller.closed, 0);
  // Taking photos out through the compare cells' boxes, down to one.
  auto* compare = page->findChild<PpGalleryCompareView*>();
  // Takes out the first cell three times. The cells move up after each removal, so cell 0 is a
  // different photo every time, and settle lets them reach their places before the next click.
  for (int left = 4; left > 1; --left) {
    QTest::mouseMove(page->windowHandle(), compare->mapTo(page.get(), compare->cellRect(0).center()));
    ptClickOn(compare, compare->compareBoxRect(0).center());
    settle();
  }
  EXPECT_EQ(named<QLabel>("ppCompareTitle"), nullptr);
  // The photo left over, index 4, becomes the current one, not the photo that was open before
  // comparing.
  EXPECT_EQ(counterText(), QStringLiteral("5 / 6"));
}

TEST_F(PpPickGallery, APhotoDeletedUnderThePageLeavesItOnAValidPhotoAndAnEmptyListOnItsEmptyState) {
  open(4);
  // Removes the photo being shown, which was also the last, so its index is now one past the end
  // and the page must fall back to index 3.
  controller.photos.erase(controller.photos.begin() + 4);
  page->refresh();
  settle();
  EXPECT_EQ(counterText(), QStringLiteral("4 / 4"));
  EXPECT_EQ(named<QLabel>("ppGalleryFileName")->text(), QStringLiteral("IMG_4.jpg"));
  key(Qt::Key_Right);
  EXPECT_EQ(counterText(), QStringLiteral("4 / 4"));
  controller.photos.clear();
  page->refresh();
  settle();
  EXPECT_EQ(counterText(), QString());
  // With no current photo the keys must reach neither the list nor the controller.
  key(Qt::Key_Space);
  key(Qt::Key_Left);
  EXPECT_TRUE(controller.calls.empty());
  bool emptyShown = false;
  for (QLabel* label : page->findChildren<QLabel*>())
    emptyShown = emptyShown || (label->isVisible() && label->text() == QStringLiteral("没有可以查看的照片"));
  EXPECT_TRUE(emptyShown);
}

TEST_F(PpPickGallery, TheBottomButtonHidesAndShowsTheFilmstrip) {
  open(2);
  QPushButton* toggle = nullptr;
  // Found by its text once and then kept as a pointer, because the text changes with each click.
  for (QPushButton* button : page->findChildren<QPushButton*>())
    if (button->isVisible() && button->text() == QStringLiteral("隐藏缩略图")) toggle = button;
  ASSERT_NE(toggle, nullptr);
  ptClickOn(toggle);
  EXPECT_FALSE(filmstrip()->isVisible());
  EXPECT_EQ(toggle->text(), QStringLiteral("显示缩略图"));
  ptClickOn(toggle);
  EXPECT_TRUE(filmstrip()->isVisible());
  EXPECT_EQ(toggle->text(), QStringLiteral("隐藏缩略图"));
}

TEST_F(PpPickGallery, TheProjectsWatermarkLiesOverThePhotoAndAReplacedPictureShowsAfterTheEpochBump) {
  QTemporaryDir marks;
  const QString markPath = QDir(marks.path()).filePath(QStringLiteral("wm_custom.png"));
  // Writes to the same path each time, so the second picture differs from the first in content but
  // not in name.
  const auto writeMark = [&](Qt::GlobalColor colour) {
    QImage mark(60, 60, QImage::Format_RGB32);
    mark.fill(colour);
    return mark.save(markPath);
  };
  ASSERT_TRUE(writeMark(Qt::red));
  PpProjectSettings settings;
  settings.wmEnabled = 1;
  settings.wmType = 1;
  settings.wmGridIndex = 4;
  // At full opacity nothing of the photo shows through, so the colour can be compared exactly.
  settings.wmOpacity = 100;
  settings.wmImageFile = QStringLiteral("wm_custom.png");
  watermark.setSource({settings, marks.path(), 1});
  open(0);
  ASSERT_TRUE(pumpUntil([&] { return !viewer()->photoRect().isEmpty(); }));
  // The mark sits in the middle of the photo's rectangle.
  const auto middle = [&] {
    // Paints at once, so the grab that follows uses the current state of the overlay.
    page->repaint();
    return viewer()->grab().toImage().pixelColor(viewer()->overlayRect().center().toPoint());
  };
  // The mark need not be ready at the first paint, so the colour is polled.
  ASSERT_TRUE(pumpUntil([&] { return middle() == QColor(Qt::red); }));
  ASSERT_TRUE(writeMark(Qt::blue));
  // Settings and folder are unchanged; the raised last value is what makes the replaced picture
  // load again.
  watermark.setSource({settings, marks.path(), 2});
  page->refresh();
  ASSERT_TRUE(pumpUntil([&] { return middle() == QColor(Qt::blue); }));
  // Without settings the photo shows bare.
  watermark.setSource({std::nullopt, marks.path(), 2});
  page->refresh();
  EXPECT_NE(middle(), QColor(Qt::blue));
}

}  // namespace

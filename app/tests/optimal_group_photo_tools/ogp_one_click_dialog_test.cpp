// The one-click best group dialog: the base photo the run receives in each way of opening it, the sliders'
// typed values and double taps, the identity lock, the tile sides, and a cancel that starts nothing.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "optimal_group_photo/page/dialogs/ogp_base_image_grid.h"
#include "optimal_group_photo/page/dialogs/ogp_base_image_preview_dialog.h"
#include "optimal_group_photo/page/dialogs/ogp_one_click_dialog.h"
#include "optimal_group_photo/tools/ogp_hover_button.h"
#include "optimal_group_photo_tools/ogp_dialog_test_window.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/zoomable_viewport.h"
#include "run_until_done.h"
#include "support/manual_clock.h"
#include "support/pump_until.h"
#include "widgets_shared/recording_view_util.h"

namespace {

using Outcome = test_support::TaskOutcome<std::optional<OgpAutoBestGroupOptions>>;

// Builds a photo whose file does not exist. The dialog therefore has to work from ids and paths
// alone, without a decoded picture.
OgpImageModel oneClickPhoto(std::int64_t id, const QString& name) {
  OgpImageModel model;
  model.id = id;
  model.path = QStringLiteral("/missing/project/") + name;
  return model;
}

// Opens the real dialog over a test window, drives its widgets and compares what the run would
// receive. Time comes from the manual clock, so two taps count as close together until a test
// advances it.
class OneClickDialogTest : public testing::Test {
 protected:
  // Opens the dialog as the page would and returns it; the outcome fills in once it has closed.
  OgpOneClickDialog* open(std::optional<std::int64_t> current, std::optional<std::int64_t> preset) {
    // Each opening gets its own outcome, so a result left over from an earlier dialog cannot pass
    // for the new one.
    outcome = std::make_shared<Outcome>();
    OgpOneClickDialogInputs inputs{photos, QStringLiteral("/missing/project"), current, preset};
    test_support::watchTask(ogpAskAutoBestOneClickOptions(window.get(), std::move(inputs), view, clock), outcome);
    ogp_test::settle();
    // Null when no dialog is showing; tests use that to check that one has closed or was never
    // opened.
    return ogp_test::openDialog<OgpOneClickDialog>(*window);
  }
  // Clicks start and pumps events until the dialog's task ends. A task that never ended and one
  // that ended without options both come back as nullopt. The check is an EXPECT because ASSERT
  // needs a function returning void.
  std::optional<OgpAutoBestGroupOptions> start(OgpOneClickDialog& dialog) {
    dialog.startButton()->click();
    EXPECT_TRUE(test_support::pumpUntil([this] { return outcome->done(); }));
    return outcome->value.value_or(std::nullopt);
  }
  // Goes through the slider's own value field and commits with Return, so the typed text passes
  // through the same parsing and clamping as a user's input.
  static void type(CustomSlider& slider, const QString& text) {
    slider.startEditingValue();
    slider.valueField()->setText(text);
    QTest::keyClick(slider.valueField(), Qt::Key_Return);
  }
  // x counts pixels from the track's left edge. Two calls without moving the clock in between act
  // as a double tap.
  static void tapTrack(CustomSlider& slider, int x) {
    QTest::mouseClick(slider.trackArea(), Qt::LeftButton, {}, QPoint(x, slider.trackArea()->height() / 2));
  }

  std::unique_ptr<QWidget> window = ogp_test::shownWindow();
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  // Records the info bars the dialog asks for, so the locked-slider hint can be checked without
  // showing it.
  RecordingViewUtil view;
  // Ids 11, 12 and 13 sit at grid indexes 0, 1 and 2; the expected bases in the tests follow from
  // that.
  std::vector<OgpImageModel> photos{oneClickPhoto(11, QStringLiteral("a.jpg")), oneClickPhoto(12, QStringLiteral("b.jpg")),
                                    oneClickPhoto(13, QStringLiteral("c.jpg"))};
  std::shared_ptr<Outcome> outcome;
};

TEST_F(OneClickDialogTest, TheRunReceivesTheBaseOfEachWayOfOpening) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> current;
    std::optional<std::int64_t> preset;
    std::function<void(OgpOneClickDialog&)> act;
    std::optional<std::int64_t> expectedBase;
  };
  // Preset cases must use this one, because the dialog then has no automatic-choice box and
  // autoBaseCheck() is null.
  const auto nothing = [](OgpOneClickDialog&) {};
  // The box starts checked, so a single click switches to choosing by hand.
  const auto autoOff = [](OgpOneClickDialog& d) { d.autoBaseCheck()->click(); };
  const Case cases[] = {
      {"from a tile: that tile's photo, not the current one", 12, 13, nothing, 13},
      {"from the title bar: the run picks", 12, std::nullopt, nothing, std::nullopt},
      {"automatic choice off, no tile tapped: the current photo", 12, std::nullopt, autoOff, 12},
      {"no current photo: the first", std::nullopt, std::nullopt, autoOff, 11},
      {"a tapped tile", 12, std::nullopt,
       [](OgpOneClickDialog& d) {
         d.autoBaseCheck()->click();
         // Index 2 is photo 13, which must win over the current photo 12.
         QTest::mouseClick(d.baseGrid()->tiles()[2], Qt::LeftButton);
       },
       13},
      {"off, a tile, on and off again: back to the current photo", 12, std::nullopt,
       [](OgpOneClickDialog& d) {
         d.autoBaseCheck()->click();
         QTest::mouseClick(d.baseGrid()->tiles()[0], Qt::LeftButton);
         // Switching the automatic choice back on drops the tapped photo 11, so switching it off
         // again starts from the current photo 12.
         d.autoBaseCheck()->click();
         d.autoBaseCheck()->click();
       },
       12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OgpOneClickDialog* dialog = open(c.current, c.preset);
    ASSERT_NE(dialog, nullptr);
    c.act(*dialog);
    const std::optional<OgpAutoBestGroupOptions> options = start(*dialog);
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->manualBaseImageId, c.expectedBase);
    // Lets the closing finish before looking for the dialog, and leaves the window empty for the
    // next case.
    ogp_test::settle();
    EXPECT_EQ(ogp_test::openDialog<OgpOneClickDialog>(*window), nullptr) << "the dialog closes before the run starts";
  }
}

TEST_F(OneClickDialogTest, PresetModeLeavesTheBaseChoiceOutAndSaysLess) {
  OgpOneClickDialog* preset = open(12, 13);
  ASSERT_NE(preset, nullptr);
  EXPECT_EQ(preset->autoBaseCheck(), nullptr);
  EXPECT_EQ(preset->baseGrid(), nullptr);
  EXPECT_EQ(preset->description()->text(), QStringLiteral("自动替换闭眼、侧脸、歪头、仰头、低头。"));
  EXPECT_EQ(preset->body()->maximumHeight(), 425);
  // Ends this dialog without starting a run, so that the lookup after the next open() finds the
  // new one.
  DialogRoute::finishOf(preset);
  ogp_test::settle();

  OgpOneClickDialog* full = open(12, std::nullopt);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->description()->text(), QStringLiteral("自动选择最优底图，并替换闭眼、侧脸、歪头、仰头、低头。"));
  EXPECT_EQ(full->body()->maximumHeight(), 465);
  EXPECT_EQ(full->panel()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(full->autoBaseCheck()->isChecked());
  // isVisibleTo asks whether the section would show if the dialog did, so the answer depends on
  // the section's own state and not on the window's.
  EXPECT_FALSE(full->baseSection()->isVisibleTo(full)) << "the grid shows only while the choice is manual";
  QWidget* row = full->autoBaseCheck()->parentWidget();
  // The point is 5 pixels from the row's right end, away from the box itself, so the toggle has to
  // come from the row.
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 5, row->height() / 2));
  EXPECT_FALSE(full->autoBaseCheck()->isChecked()) << "a click anywhere on the row toggles it";
  EXPECT_TRUE(full->baseSection()->isVisibleTo(full));
  ASSERT_EQ(full->baseGrid()->tiles().size(), 3u);
  EXPECT_TRUE(full->baseGrid()->tiles()[1]->isSelected()) << "the current photo is chosen";
  EXPECT_FALSE(full->baseGrid()->tiles()[0]->isSelected());
}

// Covers three separate rules: typed values are clamped to the slider's range, a double tap
// resets, and the value it resets to differs between the sliders.
TEST_F(OneClickDialogTest, TypedRangesAreClampedAndDoubleTapsRestoreTheirOwnDefaults) {
  OgpOneClickDialog* dialog = open(12, std::nullopt);
  ASSERT_NE(dialog, nullptr);
  CustomSlider* range = dialog->slider(QStringLiteral("替换范围"));
  CustomSlider* sharpen = dialog->slider(QStringLiteral("人脸清晰度"));
  ASSERT_NE(range, nullptr);
  ASSERT_NE(sharpen, nullptr);
  EXPECT_EQ(range->displayText(), QStringLiteral("2.3"));
  EXPECT_EQ(sharpen->displayText(), QStringLiteral("20"));

  struct Typed {
    const char* text;
    double stored;
  };
  // The range runs from 1.5 to 2.8: 3 and 1 stop at the ends. 2.04 is stored as typed, although
  // the label shows one decimal for the starting value.
  for (const Typed& t : {Typed{"3", 2.8}, Typed{"1", 1.5}, Typed{"2.04", 2.04}}) {
    type(*range, QString::fromLatin1(t.text));
    EXPECT_DOUBLE_EQ(dialog->options().replaceRange, t.stored) << t.text;
  }
  // This slider shows percentages but stores fractions: its start of 0.2 reads 20, and a typed 150
  // would be 1.5, which is cut to 1.
  type(*sharpen, QStringLiteral("150"));
  EXPECT_DOUBLE_EQ(dialog->options().faceSharpen, 1) << "a typed percentage is clamped to 0..1";

  tapTrack(*range, 10);
  tapTrack(*range, 10);
  EXPECT_DOUBLE_EQ(dialog->options().replaceRange, 2.3) << "a double tap on the range restores 2.3";
  // The first tap moves the slider to the tapped place and the second resets it. The expected 0
  // differs from the 0.2 it opened with, so a reset to the opening value would fail here.
  tapTrack(*sharpen, 150);
  tapTrack(*sharpen, 150);
  EXPECT_DOUBLE_EQ(dialog->options().faceSharpen, 0) << "a double tap on a 0..1 slider sets 0, not its start value";

  // The dialog's own values and the options handed to the run are separate structures with
  // different names, such as faceSharpen and faceSharpenAmount, so both sides are checked.
  const std::optional<OgpAutoBestGroupOptions> options = start(*dialog);
  ASSERT_TRUE(options.has_value());
  EXPECT_DOUBLE_EQ(options->replaceRange, 2.3);
  EXPECT_DOUBLE_EQ(options->faceSharpenAmount, 0);
}

TEST_F(OneClickDialogTest, IdentityEnhancementLocksTheFollowSlidersWithAHint) {
  OgpOneClickDialog* dialog = open(12, std::nullopt);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->identityCheck()->isChecked());
  for (const char* caption : {"表情跟随", "眼部增强", "唇部增强"}) {
    CustomSlider* slider = dialog->slider(QString::fromUtf8(caption));
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(slider->config().enabled()) << caption;
  }
  for (const char* caption : {"替换范围", "人脸清晰度"})
    EXPECT_TRUE(dialog->slider(QString::fromUtf8(caption))->config().enabled()) << caption;

  CustomSlider* follow = dialog->slider(QStringLiteral("表情跟随"));
  // Near the left end this tap would bring the value close to 0 on a free slider. A locked one
  // keeps its 1 and shows a single hint instead.
  tapTrack(*follow, 20);
  EXPECT_DOUBLE_EQ(dialog->options().expressionFollow, 1) << "a locked slider does not move";
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].title, QStringLiteral("提示"));
  EXPECT_EQ(view.bars[0].content, QStringLiteral("关闭人脸一致性增强时才可调节"));
  EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Info);

  dialog->identityCheck()->click();
  ASSERT_TRUE(follow->config().enabled());
  // Sets the next tap a second apart from the one on the locked slider, so the two cannot be taken
  // for a double tap.
  clock->advanceBy(1000);
  tapTrack(*follow, 0);
  EXPECT_LT(dialog->options().expressionFollow, 0.2) << "after switching it off the slider moves";
  // Still the one bar from before: a slider that is free to move gives no hint.
  EXPECT_EQ(view.bars.size(), 1u);
  // Automatic face editing is off when the dialog opens, so this click turns it on and the options
  // below must say so.
  dialog->autoEditCheck()->click();

  const std::optional<OgpAutoBestGroupOptions> options = start(*dialog);
  ASSERT_TRUE(options.has_value());
  EXPECT_FALSE(options->identityEnhance);
  EXPECT_TRUE(options->allowAutoFaceEdit);
  EXPECT_LT(options->expressionWeight, 0.2);
  EXPECT_DOUBLE_EQ(options->eyeRetargetWeight, 0);
  EXPECT_DOUBLE_EQ(options->lipRetargetWeight, 0);
}

// Starts without touching anything, which pins down the defaults. The lock stops the user from
// changing the follow sliders but does not clear them, so the run still gets an expression weight
// of 1.
TEST_F(OneClickDialogTest, TheLockedValuesAreStillPassedOn) {
  OgpOneClickDialog* dialog = open(std::nullopt, 11);
  ASSERT_NE(dialog, nullptr);
  const std::optional<OgpAutoBestGroupOptions> options = start(*dialog);
  ASSERT_TRUE(options.has_value());
  EXPECT_TRUE(options->identityEnhance);
  EXPECT_DOUBLE_EQ(options->expressionWeight, 1);
  EXPECT_DOUBLE_EQ(options->faceSharpenAmount, 0.2);
  EXPECT_DOUBLE_EQ(options->replaceRange, 2.3);
  EXPECT_FALSE(options->allowAutoFaceEdit);
  EXPECT_EQ(options->manualBaseImageId, std::optional<std::int64_t>(11));
}

TEST_F(OneClickDialogTest, CancelEscapeAndAnEmptyProjectStartNothing) {
  OgpOneClickDialog* dialog = open(12, std::nullopt);
  ASSERT_NE(dialog, nullptr);
  // Both settings are changed before cancelling, so the second opening can show that a cancelled
  // dialog leaves nothing behind.
  dialog->autoBaseCheck()->click();
  type(*dialog->slider(QStringLiteral("替换范围")), QStringLiteral("1.8"));
  dialog->cancelButton()->click();
  ASSERT_TRUE(test_support::pumpUntil([this] { return outcome->done(); }));
  // The outer optional says that the task ended and the inner one holds the options, so an ended
  // task with an empty inner value is a cancel.
  EXPECT_FALSE(outcome->value->has_value());

  dialog = open(12, std::nullopt);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->autoBaseCheck()->isChecked()) << "nothing is remembered from the last opening";
  EXPECT_EQ(dialog->slider(QStringLiteral("替换范围"))->displayText(), QStringLiteral("2.3"));
  // Escape is sent to the route that hosts the dialog, not to the dialog widget.
  QTest::keyClick(DialogRoute::of(dialog), Qt::Key_Escape);
  ASSERT_TRUE(test_support::pumpUntil([this] { return outcome->done(); }));
  EXPECT_FALSE(outcome->value->has_value());

  photos.clear();
  // The task must end by itself here with no options. Without that, a caller waiting for the
  // dialog's answer would wait forever.
  EXPECT_EQ(open(12, std::nullopt), nullptr) << "no photo, no dialog";
  ASSERT_TRUE(outcome->done());
  EXPECT_FALSE(outcome->value->has_value());
}

TEST(OgpBaseImageGrid, TileSidesAreClampedAndDecodesSized) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double width;
    double side;
  };
  // Widths that are positive but too narrow, 20 and 27, stop at a side of 1, and 10000 stops at
  // 512. Zero, negative, infinite and NaN widths say nothing about the layout and get the fixed
  // 92.5.
  for (const Case& c : {Case{424, 100}, Case{20, 1}, Case{27, 1}, Case{0, 92.5}, Case{-5, 92.5}, Case{inf, 92.5},
                        Case{nan, 92.5}, Case{10000, 512}}) {
    EXPECT_DOUBLE_EQ(ogpBaseGridTileSide(c.width), c.side) << c.width;
  }
  struct Decode {
    double side;
    int width;
  };
  // Between its bounds the decode width is 2.5 times the side: 100 gives 250 and 224 gives 560.
  // Smaller tiles still decode at 120, and larger ones stay at 560, so 512 does not ask for 1280.
  for (const Decode& d : {Decode{1, 120}, Decode{48, 120}, Decode{100, 250}, Decode{224, 560}, Decode{512, 560}})
    EXPECT_EQ(ogpBaseTileDecodeWidth(d.side), d.width) << d.side;

  OgpBaseImageGrid grid({{1, QStringLiteral("/missing/a.jpg")}, {2, QStringLiteral("/missing/b.jpg")}}, [](std::int64_t) {},
                        [](std::int64_t) {});
  // Repeats the two extremes on the real widget, where the layout must hand the clamped side on to
  // the tiles.
  grid.resize(20, 40);
  grid.show();
  ogp_test::settle();
  for (const OgpBaseImagePickTile* tile : grid.tiles()) EXPECT_GE(tile->width(), 1);
  grid.resize(4000, 600);
  ogp_test::settle();
  for (const OgpBaseImagePickTile* tile : grid.tiles()) EXPECT_EQ(tile->width(), 512);
}

TEST(OgpBaseImageGrid, HoverTurnsTheBorderWhiteAndShowsThePreviewButton) {
  int previews = 0;
  // The tile starts selected, and the last callback is the one behind the preview button.
  OgpBaseImagePickTile tile(QStringLiteral("/missing/a.jpg"), true, [] {}, [&previews] { ++previews; });
  tile.setSide(100);
  tile.show();
  ogp_test::settle();
  QEvent pointerAway(QEvent::Leave);  // the offscreen pointer may start over the new window
  QCoreApplication::sendEvent(&tile, &pointerAway);
  // Selection colours the border while the pointer is away; hovering takes precedence and turns it
  // white.
  EXPECT_EQ(tile.borderColour(), QColor(0x00, 0xE6, 0x4B));
  EXPECT_FALSE(tile.previewButton()->isVisible());
  QEnterEvent enter(QPointF(50, 50), QPointF(50, 50), tile.mapToGlobal(QPointF(50, 50)));
  QCoreApplication::sendEvent(&tile, &enter);
  EXPECT_EQ(tile.borderColour(), QColor(Qt::white));
  ASSERT_TRUE(tile.previewButton()->isVisible());
  // The 22 pixel button keeps 4 pixels to the right and bottom edges of a 100 pixel tile: 74 + 22
  // + 4 = 100.
  EXPECT_EQ(tile.previewButton()->geometry(), QRect(74, 74, 22, 22));
  EXPECT_EQ(tile.previewButton()->toolTip(), QStringLiteral("预览大图"));
  tile.previewButton()->click();
  EXPECT_EQ(previews, 1);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&tile, &leave);
  EXPECT_FALSE(tile.previewButton()->isVisible());
  tile.setSelected(false);
  // An invalid colour stands for no border: the tile is now neither selected nor under the
  // pointer.
  EXPECT_FALSE(tile.borderColour().isValid());
}

TEST(OgpBaseImagePreview, TitleAndBoxFollowThePhotoAndTheWindow) {
  OgpImageModel raw = oneClickPhoto(1, QStringLiteral("cache/raw_0123.jpg"));
  // The original's name wins over the cached file's. The path uses backslashes, so the title has
  // to split on those on any platform.
  raw.sourcePath = QStringLiteral("D:\\shoot\\IMG_7.CR3");
  EXPECT_EQ(ogpBaseImagePreviewTitle(raw), QStringLiteral("IMG_7.CR3"));
  EXPECT_EQ(ogpBaseImagePreviewTitle(oneClickPhoto(2, QStringLiteral("b.jpg"))), QStringLiteral("b.jpg"));
  raw.sourcePath = QString();
  EXPECT_EQ(ogpBaseImagePreviewTitle(raw), QStringLiteral("raw_0123.jpg")) << "an empty original counts as none";
  // The box is the window less 72 pixels each way: 1400 - 72 = 1328 and 900 - 72 = 828. For 150 x
  // 100 that would leave 78 and 28, and for a height of 60 a negative size, so both sides are
  // raised to 120.
  EXPECT_EQ(ogpBaseImagePreviewBoxSize({1400, 900}), QSize(1328, 828));
  EXPECT_EQ(ogpBaseImagePreviewBoxSize({150, 100}), QSize(120, 120)) << "at least 120 …";
  EXPECT_EQ(ogpBaseImagePreviewBoxSize({100, 60}), QSize(120, 120));
}

TEST(OgpBaseImagePreview, ZoomStaysBetweenAFifteenthAndEightfold) {
  OgpBaseImagePreview preview(oneClickPhoto(1, QStringLiteral("b.jpg")), {600, 500});
  EXPECT_DOUBLE_EQ(preview.viewport()->state().minScale(), 0.15);
  EXPECT_DOUBLE_EQ(preview.viewport()->state().maxScale(), 8);
  EXPECT_EQ(preview.titleLabel()->text(), QStringLiteral("b.jpg"));

  // Works on the zoom state alone, without a widget, so the limits are tested apart from event
  // handling.
  ZoomableViewportState state(QSizeF(1000, 800));
  state.setScaleLimits(0.15, 8);
  state.layout(QSizeF(500, 400));
  // 120 is one wheel notch in Qt. 200 notches are enough to run into one limit, and the way back
  // gets 400 because it has to cross the whole scale range.
  for (int i = 0; i < 200; ++i) state.applyWheelZoom(QPointF(250, 200), -120);
  const double oneWay = state.scale();
  for (int i = 0; i < 400; ++i) state.applyWheelZoom(QPointF(250, 200), 120);
  const double otherWay = state.scale();
  // Comparing the larger and the smaller result keeps the test independent of which wheel
  // direction zooms in.
  EXPECT_DOUBLE_EQ(std::max(oneWay, otherWay), 8);
  EXPECT_DOUBLE_EQ(std::min(oneWay, otherWay), 0.15);
}

}  // namespace

// The watermark panel of the pick settings in a shown window, driven through it: the switch and what it
// hides, values outside their ranges shown clamped, the position picker, the distribution and the kinds,
// the text stored as null when emptied, the text colour dialog, picking and clearing the image (the size
// limit at its edge, a replaced image shown at once in the preview), and the panel inside both dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QColorDialog>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include <memory>
#include <optional>

#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_track_area.h"
#include "page/component/common/settings_text_box.h"
#include "page/component/common/toggle_switch.h"
#include "page/component/watermark/pp_watermark_layer.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/page/presets/pp_pick_preset_editor.h"
#include "pick_photo/page/presets/pp_pick_preset_manager_dialog.h"
#include "pick_photo/page/settings/pp_setting_dialog.h"
#include "pick_photo/page/settings/pp_settings_tab_bar.h"
#include "pick_photo/page/watermark/pp_watermark_nine_grid.h"
#include "pick_photo/page/watermark/pp_watermark_settings_section.h"
#include "pick_photo_settings/pp_settings_window_fixture.h"

namespace pp_settings_test {
namespace {

using test_support::clickThroughWindow;
using test_support::settlePosted;
using test_support::settleUntil;
using test_support::typeThroughWindow;

// Each test gets one panel, built by show() over settings the test shares with it, so an edit in
// the panel can be read straight from `settings`. The two counters record what the panel reports,
// and pickPng answers from `nextPick` instead of opening a file picker.
class PpWatermarkSectionTest : public PpSettingsWindowFixture {
 protected:
  void TearDown() override {
    // The panel is owned by `section` and is also a child of the window. It must go before the
    // window, which would otherwise delete its child and leave `section` to delete it a second
    // time.
    section.reset();
    PpSettingsWindowFixture::TearDown();
  }

  // The panel over a project's settings set up by `setUp`, shown in the window.
  void show(const std::function<void(PpProjectSettings&)>& setUp = {}) {
    // Each call makes new settings and a new project, so a test may call show() once per case. The
    // counters are not set back and run on across the calls.
    settings = std::make_shared<PpProjectSettings>();
    settings->projectId = addProject(QStringLiteral("写真"));
    settings->wmEnabled = 1;
    // Runs after the defaults and before the panel is built, so it can switch wmEnabled off again
    // and the panel's first display already has its values.
    if (setUp) setUp(*settings);
    section = PpWatermarkSettingsSection::forProject(
        settings, QStringLiteral("写真"),
        PpWatermarkSectionDeps{
            .onChanged = [this] { ++changes; },
            .onWatermarkImageChanged = [this] { ++imageChanges; },
            .view = bars,
            .pickPng = [this](FilePickerTypeGroup group) -> QCoro::Task<std::optional<QString>> {
              // Keeps the filter the panel asked for, so that a test can check the label and
              // extensions a real picker would have received.
              pickedTypes = group;
              co_return nextPick;
            },
            .clock = {},
        });
    section->setParent(window.get());
    section->setGeometry(20, 20, 640, 560);
    section->show();
    // The image folder becomes known only some time after construction, and tests build file paths
    // from it. A failed wait leaves show() only; the test that called it goes on.
    ASSERT_TRUE(settleUntil([this] { return !section->imageDir().isEmpty(); }));
  }
  // A valid PNG of one colour padded with a tail the decoder ignores to exactly `size` bytes.
  QString pngFile(const QString& name, QColor fill, qint64 size = 0) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(fill);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    // `size` must not be below the encoded length, or the file stays longer than asked. An image
    // encoded to 200 bytes with a size of 204800 gets 204600 zero bytes; a size of 0 adds none.
    if (size > 0) bytes.append(QByteArray(size - bytes.size(), '\0'));
    const QString path = ppFolder(name);
    writeFile(path, bytes);
    return path;
  }
  void pick(const QString& path) {
    // Set before the click, because the panel's request reads it as soon as it runs. The click
    // does not wait for the outcome, so callers settle on the result themselves.
    nextPick = path;
    clickThroughWindow(section->pickImageButton());
  }
  // The colour in the middle of the preview as drawn.
  QColor previewCentre() const {
    // The middle is taken from the grabbed image and not from the widget's size, as the two differ
    // on a screen with a scale factor.
    const QImage drawn = section->preview()->grab().toImage();
    return drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
  }

  // Held by the test and the panel together; the checks read what the panel wrote without going
  // through the database.
  std::shared_ptr<PpProjectSettings> settings;
  std::unique_ptr<PpWatermarkSettingsSection> section;
  int changes = 0;
  int imageChanges = 0;
  std::optional<QString> nextPick;
  std::optional<FilePickerTypeGroup> pickedTypes;
};

TEST_F(PpWatermarkSectionTest, SwitchedOffOnlyTheHeaderShowsAndTheValuesStay) {
  show([](PpProjectSettings& s) {
    s.wmEnabled = 0;
    s.wmGridIndex = 7;
    s.wmText = QStringLiteral("样片");
  });
  // With the switch off the body is hidden, while the header with its state label can still be
  // read and clicked.
  EXPECT_FALSE(section->body()->isVisible());
  EXPECT_EQ(section->stateLabel()->text(), QStringLiteral("已关闭"));
  clickThroughWindow(section->enabledSwitch());
  EXPECT_EQ(settings->wmEnabled, 1);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(section->body()->isVisible());
  EXPECT_EQ(section->stateLabel()->text(), QStringLiteral("已开启"));
  clickThroughWindow(section->enabledSwitch());
  EXPECT_EQ(settings->wmEnabled, 0);
  EXPECT_FALSE(section->body()->isVisible());
  // Going on and off again must leave the other values alone: cell 7 and the text are still those
  // set before the panel was built.
  EXPECT_EQ(settings->wmGridIndex, 7);
  EXPECT_EQ(settings->wmText, QStringLiteral("样片"));
  EXPECT_EQ(changes, 2);
}

TEST_F(PpWatermarkSectionTest, StoredValuesOutsideTheirRangesShowClampedAndStayUntilChanged) {
  struct Case {
    std::int64_t grid;
    std::int64_t opacity;
    int shownCell;
    QString shownOpacity;
  };
  // Cell -3 shows as 0 and 12 as 8, the last of nine; opacity 150 shows as 100 and -5 as 0. The
  // third case lies inside both ranges and must show unchanged.
  for (const Case& c : {Case{-3, 150, 0, QStringLiteral("100")}, Case{12, -5, 8, QStringLiteral("0")},
                        Case{5, 45, 5, QStringLiteral("45")}}) {
    SCOPED_TRACE(c.grid);
    show([&c](PpProjectSettings& s) {
      s.wmGridIndex = c.grid;
      s.wmOpacity = c.opacity;
    });
    EXPECT_EQ(section->nineGrid()->current(), c.shownCell);
    EXPECT_EQ(section->opacityNumber()->text(), c.shownOpacity);
    EXPECT_EQ(section->opacitySlider()->config().value, c.shownOpacity.toDouble());
    EXPECT_EQ(settings->wmGridIndex, c.grid) << "showing writes nothing";
    EXPECT_EQ(settings->wmOpacity, c.opacity);
    // The counter is not reset between cases, so this holds for the panels shown so far and not
    // just for the latest one.
    EXPECT_EQ(changes, 0);
    section.reset();
  }
}

TEST_F(PpWatermarkSectionTest, ACellClickedMovesTheMarkAndTheCurrentCellIsBrighter) {
  show();
  PpWatermarkNineGrid* grid = section->nineGrid();
  const QPoint cell2 = grid->cellRect(2).center();
  // The click goes to the window's handle at a mapped position, so it takes the same path as a
  // user's click and would miss a covered cell.
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, grid->mapTo(window.get(), cell2));
  settlePosted();
  EXPECT_EQ(settings->wmGridIndex, 2);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(grid->current(), 2);
  // Moves the pointer off the grid before drawing, so that the brightness compared below is that
  // of the current cell and not of a hovered one.
  QTest::mouseMove(window->windowHandle(), section->mapTo(window.get(), QPoint(600, 540)));
  settlePosted();
  QImage drawn(grid->size(), QImage::Format_RGB32);
  drawn.fill(Qt::black);
  QPainter painter(&drawn);
  grid->render(&painter, {}, {}, QWidget::DrawChildren);  // over black, not the window's background
  painter.end();
  const QColor current = drawn.pixelColor(grid->cellRect(2).center());
  const QColor other = drawn.pixelColor(grid->cellRect(6).center());
  // Lightness runs from 0 to 255. The margin of 30 asks for a difference that can be seen, without
  // fixing either colour.
  EXPECT_GT(current.lightness(), other.lightness() + 30);
}

TEST_F(PpWatermarkSectionTest, DraggingTheOpacityWritesEachValueAndReportsOnceAtTheEnd) {
  // 150 shows as 100, so the drag begins at the right end of the track with a stored value that is
  // out of range.
  show([](PpProjectSettings& s) { s.wmOpacity = 150; });
  QWidget* track = section->opacitySlider()->trackArea();
  QWindow* handle = window->windowHandle();
  const int y = track->height() / 2;
  const auto at = [&](int x) { return track->mapTo(window.get(), QPoint(x, y)); };
  QTest::mousePress(handle, Qt::LeftButton, {}, at(track->width() - 2));
  // Steps of ten pixels to the left, down to a quarter of the track at the least. The last step
  // lies within ten pixels of that quarter, so the bound of 60 below leaves ample room.
  for (int x = track->width() - 10; x >= track->width() / 4; x -= 10) QTest::mouseMove(handle, at(x));
  settlePosted();
  const std::int64_t dragged = settings->wmOpacity;
  EXPECT_LT(dragged, 60) << "each value is written while the slider moves";
  EXPECT_GE(dragged, 0);
  EXPECT_EQ(section->opacityNumber()->text(), QString::number(dragged));
  EXPECT_EQ(changes, 0) << "not before the drag ends";
  // The release ends the drag, and only now is the change reported: one report for the whole drag,
  // however many values were written on the way.
  QTest::mouseRelease(handle, Qt::LeftButton, {}, at(track->width() / 4));
  settlePosted();
  EXPECT_EQ(changes, 1);
}

TEST_F(PpWatermarkSectionTest, TiledHidesThePositionAndTheChosenRadioChangesNothing) {
  show();
  ASSERT_TRUE(section->positionRow()->isVisible());
  // The position row being visible means the grid layout is already chosen, so this click must
  // neither write nor report.
  clickThroughWindow(section->gridRadio());
  EXPECT_EQ(changes, 0) << "the one already chosen";
  clickThroughWindow(section->tiledRadio());
  EXPECT_EQ(settings->wmLayout, 1);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(section->positionRow()->isVisible());
  clickThroughWindow(section->gridRadio());
  EXPECT_EQ(settings->wmLayout, 0);
  EXPECT_TRUE(section->positionRow()->isVisible());
}

TEST_F(PpWatermarkSectionTest, TextIsStoredAsTypedAndAnEmptyBoxAsNull) {
  show();
  ASSERT_TRUE(section->textRow()->isVisible());
  EXPECT_EQ(section->textBox()->field()->placeholderText(), QStringLiteral("输入文字"));
  clickThroughWindow(section->textBox()->field());
  // Four characters, two of them spaces at the ends. Each is reported by itself, hence four
  // changes, and the spaces are not trimmed.
  typeThroughWindow(window.get(), QStringLiteral(" 样片 "));
  EXPECT_EQ(settings->wmText, QStringLiteral(" 样片 ")) << "stored unchanged";
  EXPECT_EQ(changes, 4);
  // One backspace for each typed character empties the box, which must store null and not an empty
  // string.
  for (int i = 0; i < 4; ++i) QTest::keyClick(window->windowHandle(), Qt::Key_Backspace);
  settlePosted();
  EXPECT_EQ(settings->wmText, std::nullopt);
}

TEST_F(PpWatermarkSectionTest, TheColourDialogStoresThePickedColourOnlyWhenConfirmed) {
  show();
  // Both rounds type the same colour, the cancelled one first. A single change at the end
  // therefore shows that cancelling stored nothing.
  for (const char* answer : {"取消", "确定"}) {
    SCOPED_TRACE(answer);
    clickThroughWindow(section->colourSwatch());
    ASSERT_TRUE(settleUntil([this] { return topRoute() && topRoute()->findChild<QColorDialog*>(); }));
    EXPECT_TRUE(topShows(QStringLiteral("文字颜色")));
    QLineEdit* hex = nullptr;
    // QColorDialog gives no access to its hex field, so it is found by its text, which begins with
    // '#'.
    for (QLineEdit* field : topRoute()->findChild<QColorDialog*>()->findChildren<QLineEdit*>())
      if (field->text().startsWith(u'#')) hex = field;
    ASSERT_NE(hex, nullptr);
    clickThroughWindow(hex);
    // Selects the old value so that typing replaces it; without this the new digits would be added
    // to the old ones.
    QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    typeThroughWindow(window.get(), QStringLiteral("#ff0000"));
    // Leaves the field, so its editing is finished before the button is clicked.
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    clickThroughWindow(topButton(QString::fromUtf8(answer)));
    ASSERT_TRUE(settleUntil([this] { return openDialogs() == 0; }));
  }
  // The colour is alpha, red, green and blue, eight bits each: opaque red is 0xFFFF0000. The cast
  // compares the low 32 bits, whatever sign the stored integer has.
  EXPECT_EQ(static_cast<std::uint32_t>(settings->wmTextColor), 0xFFFF0000u);
  EXPECT_EQ(changes, 1) << "only the confirmed colour";
  const QImage swatch = section->colourSwatch()->grab().toImage();
  const QColor shown = swatch.pixelColor(swatch.width() / 2, swatch.height() / 2);
  EXPECT_GT(shown.red(), 200);
  EXPECT_LT(shown.green(), 40);
}

TEST_F(PpWatermarkSectionTest, ImagesAtTheSizeLimitArePickedAndLargerOnesRefused) {
  struct Case {
    const char* name;
    qint64 size;
    bool accepted;
  };
  // 200 KB is 200 * 1024 = 204800 bytes, which is still accepted; one byte more is refused. The
  // refused case comes first, so its checks for zero changes start from untouched counters.
  for (const Case& c : {Case{"204801 bytes", 204801, false}, Case{"204800 bytes", 204800, true}}) {
    SCOPED_TRACE(c.name);
    show([](PpProjectSettings& s) { s.wmType = 1; });
    EXPECT_EQ(section->pickImageButton()->text(), QStringLiteral("自定义水印"));
    EXPECT_FALSE(section->currentImageLabel()->isVisible()) << "no file yet";
    // Emptied so that the wait below ends on a bar from this pick and back() cannot be an older
    // one.
    bars->bars.clear();
    pick(pngFile(QString::fromLatin1(c.name) + QStringLiteral(".png"), Qt::red, c.size));
    ASSERT_TRUE(pickedTypes.has_value());
    EXPECT_EQ(pickedTypes->label, QStringLiteral("PNG"));
    EXPECT_EQ(pickedTypes->extensions, QStringList{QStringLiteral("png")});
    if (c.accepted) {
      ASSERT_TRUE(settleUntil([this] { return settings->wmImageFile.has_value(); }));
      // The image is stored under a fixed name, not under that of the picked file.
      EXPECT_EQ(settings->wmImageFile, QStringLiteral("wm_custom.png"));
      EXPECT_EQ(readFile(section->imageDir() + QStringLiteral("/wm_custom.png")).size(), c.size);
      EXPECT_EQ(imageChanges, 1);
      EXPECT_EQ(section->pickImageButton()->text(), QStringLiteral("更换水印图"));
      EXPECT_EQ(section->currentImageLabel()->text(), QStringLiteral("当前：wm_custom.png"));
    } else {
      ASSERT_TRUE(settleUntil([this] { return !bars->bars.empty(); }));
      EXPECT_EQ(bars->bars.back().content, QStringLiteral("PNG 大小不能超过 200KB"));
      EXPECT_EQ(bars->bars.back().severity, InfoBarSeverity::Warning);
      EXPECT_EQ(settings->wmImageFile, std::nullopt);
      EXPECT_EQ(changes, 0);
      EXPECT_EQ(imageChanges, 0);
    }
    section.reset();
  }
}

TEST_F(PpWatermarkSectionTest, AReplacedImageShowsAtOnceAndClearingGoesBackToText) {
  // At full opacity the middle of the preview has the image's own colour, so simple bounds on red
  // and blue are enough.
  show([](PpProjectSettings& s) { s.wmOpacity = 100; });
  clickThroughWindow(section->imageRadio());
  EXPECT_EQ(settings->wmType, 1) << "the image kind without a file";
  EXPECT_TRUE(section->imageRows()->isVisible());
  EXPECT_FALSE(section->textRow()->isVisible());

  pick(pngFile(QStringLiteral("red.png"), Qt::red));
  ASSERT_TRUE(settleUntil([this] {
    const QColor c = previewCentre();
    return c.red() > 200 && c.blue() < 60;
  })) << "the picked image in the preview";
  // The second image gets the same stored name as the first, so the file name in the settings does
  // not change. Only the drawn pixels can show that the preview dropped the old image.
  pick(pngFile(QStringLiteral("blue.png"), Qt::blue));
  ASSERT_TRUE(settleUntil([this] {
    const QColor c = previewCentre();
    return c.blue() > 200 && c.red() < 60;
  })) << "the replaced image under the same name";
  EXPECT_EQ(section->imageEpoch(), 2);
  EXPECT_EQ(imageChanges, 2);

  // Clearing resets the file name and the kind in the settings, but leaves the image on disk.
  clickThroughWindow(section->clearImageButton());
  EXPECT_EQ(settings->wmImageFile, std::nullopt);
  EXPECT_EQ(settings->wmType, 0) << "back to text";
  EXPECT_TRUE(section->textRow()->isVisible());
  EXPECT_TRUE(QFile::exists(section->imageDir() + QStringLiteral("/wm_custom.png"))) << "the file stays";
}

TEST_F(PpWatermarkSectionTest, BothDialogsCarryThePanelAndStoreItsChanges) {
  const std::int64_t presetId = addPreset(QStringLiteral("默认"), 1);
  const std::int64_t projectId = addProject(QStringLiteral("婚礼"));
  PpSettingDialog* dialog = openLoadedProjectSettings(projectId);
  ASSERT_NE(dialog, nullptr);
  clickThroughWindow(dialog->tabBar()->tab(1));
  ASSERT_NE(dialog->watermarkSection(), nullptr);
  clickThroughWindow(dialog->watermarkSection()->enabledSwitch());
  PpSettingsRepository repository(database());
  // The save runs after the click returns, so the stored row is read again until it holds the new
  // value.
  EXPECT_TRUE(settleUntil([&] { return await(repository.getProjectSettings(projectId))->wmEnabled == 1; }));
  EXPECT_TRUE(settleUntil([&] { return !projectSnapshots->empty(); })) << "the browsers get a snapshot";
  // The first dialog must be gone before the manager opens, or it could still lie in the way of
  // the next clicks.
  QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
  ASSERT_TRUE(settleUntil([this] { return openDialogs() == 0; }));

  PpPickPresetManagerDialog::open(window.get(), PpPickPresetManagerDeps{.database = database(), .view = bars, .pickPng = {}});
  PpPickPresetManagerDialog* manager = nullptr;
  // The manager is looked up anew in each round, and the wait goes on until its editor has stopped
  // sliding, as a click on a moving tab could miss.
  ASSERT_TRUE(settleUntil([&] {
    manager = window->findChild<PpPickPresetManagerDialog*>();
    return manager && manager->editor() && !manager->editor()->isSliding();
  }));
  clickThroughWindow(manager->editor()->tabBar()->tab(1));
  PpWatermarkSettingsSection* panel = manager->editor()->watermarkSection();
  ASSERT_NE(panel, nullptr);
  // The panel's name carries the preset's id, which shows that the editor is on the preset added
  // above.
  EXPECT_EQ(panel->objectName(), QStringLiteral("pp_wm_%1").arg(presetId));
  clickThroughWindow(panel->enabledSwitch());
  EXPECT_TRUE(settleUntil([&] { return await(repository.getPickPreset(presetId))->wmEnabled == 1; }));
}

}  // namespace
}  // namespace pp_settings_test

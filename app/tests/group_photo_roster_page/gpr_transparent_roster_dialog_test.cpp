// The transparent roster's style dialog in a shown window, driven as a user does: nothing to export without
// seats, the font loaded before "确认导出" is enabled (and its failures shown), the sliders' double taps and
// typed values, the stored style shown and stored again on closing, the sliders and the colour dialog
// reaching the preview's pixels, and the export's answers (no file, a file, a close while it runs).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "group_photo_roster/controller/gpr_system_font_loader.h"
#include "group_photo_roster/page/transparent/gpr_font_picker_field.h"
#include "group_photo_roster/page/transparent/gpr_transparent_roster_export_dialog.h"
#include "group_photo_roster/page/transparent/gpr_transparent_roster_settings_panel.h"
#include "page/component/common/app_style.h"
#include "page/component/common/app_theme.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_track_area.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/flat_triple_switch.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/zoomable_viewport.h"
#include "support/answer_gate.h"
#include "support/manual_clock.h"
#include "support/project_pane_probe.h"
#include "utils/app_key_value_store.h"

namespace gpr_transparent_dialog_test {
namespace {

using test_support::runUntilDone;
using test_support::settlePosted;
using test_support::settleUntil;

// A face without a row counts as unseated; the tests pass nullopt to get a roster with nothing to
// export.
GprGroupFace rosterFace(std::int64_t id, double x, std::optional<std::int64_t> row, const QString& name) {
  GprGroupFace face;
  face.id = id;
  face.x = x;
  face.width = 60;
  face.height = 60;
  face.gridRow = row;
  face.matchedName = name;
  return face;
}

// Two faces in row 1 and one in row 2, so a layout with row labels has two label cells.
std::vector<GprGroupFace> seatedFaces() {
  return {rosterFace(1, 100, 1, QStringLiteral("王小明")), rosterFace(2, 300, 1, QStringLiteral("李四")),
          rosterFace(3, 200, 2, QStringLiteral("赵六"))};
}

// Pixels of the image close to the colour, and the rows they span.
struct ColourPixels {
  // With no match the count stays 0 and both rows stay -1, so a caller must check top before
  // working out a span.
  int count = 0;
  int top = -1;
  int bottom = -1;
};
// Each channel is compared on its own and alpha is ignored. For red (255, 0, 0) with tolerance 40,
// (215, 40, 40) matches and (214, 0, 0) does not.
ColourPixels pixelsNear(const QImage& image, QColor colour, int tolerance = 40) {
  ColourPixels found;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor p = image.pixelColor(x, y);
      if (std::abs(p.red() - colour.red()) > tolerance || std::abs(p.green() - colour.green()) > tolerance ||
          std::abs(p.blue() - colour.blue()) > tolerance) {
        continue;
      }
      ++found.count;
      // Rows are scanned downwards, so the first match fixes the top and every later one moves the
      // bottom.
      if (found.top < 0) found.top = y;
      found.bottom = y;
    }
  }
  return found;
}

// Runs the dialog over a real window and a store in a temporary folder. open() starts the dialog's
// task and keeps it in running; the font and export callbacks record their calls, wait at their
// gates and then answer from the fixture's fields. A test therefore sets those fields and stores a
// style before open(), closes a gate to hold a step halfway, and takes the result through
// closeDialog().
class GprTransparentDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    store = runUntilDone(AppKeyValueStore::open(folder.path(), QStringLiteral("settings")));
    host.resize(1400, 900);
    host.show();
    // Clicks and keys are sent to the host's window handle, so the window has to be on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  }
  // The gates open before the dialog is closed: a callback still held at one could otherwise never
  // finish, and would outlive the fixture it refers to.
  void TearDown() override {
    listGate.open();
    loadGate.open();
    exportGate.open();
    closeDialog();
    settlePosted();
  }

  void open(std::vector<GprGroupFace> faces = seatedFaces()) {
    GprTransparentRosterFonts fonts{
        .listFamilies = [this]() -> QCoro::Task<QStringList> {
          co_await listGate.pass();
          // Read after the gate, so a test may still decide on failure while the list is held
          // back.
          if (listFails) throw std::runtime_error("字体列表读取失败");
          QStringList answer = families;
          co_return answer;
        },
        .ensureLoaded = [this](GprTransparentRosterStyle style) -> QCoro::Task<> {
          const QString family = style.resolvedFontFamily();
          // Recorded before the gate, so a load that is still waiting already shows in loads.
          loads.push_back(family);
          co_await loadGate.pass();
          // This text is what the panel's error label is later expected to show.
          if (failingFamilies.contains(family)) throw std::runtime_error(("无法加载字体：" + family).toStdString());
        },
    };
    running = showGprTransparentRosterExportDialog(
        &host, GprTransparentRosterExportDialogDeps{
                   .faces = std::move(faces),
                   .onExport = [this](GprTransparentRosterStyle style) -> QCoro::Task<std::optional<QString>> {
                     // Recorded before the gate, while exportsFinished is raised after it; a
                     // difference between the two means that an export is still running.
                     exported.push_back(style);
                     co_await exportGate.pass();
                     ++exportsFinished;
                     std::optional<QString> answer = exportAnswer;
                     co_return answer;
                   },
                   .store = *store,
                   .fonts = std::move(fonts),
                   .clock = clock,
               });
    // The dialog appears through the event loop. The settling after it lets the font steps run, so
    // with open gates the font's state is decided when open() returns.
    ASSERT_TRUE(settleUntil([this] { return dialog() && dialog()->isVisible(); }));
    settlePosted();
  }
  // Looked up anew on each call, so it turns null once the dialog is deleted. panel() and slider()
  // go through it without a check and need an open dialog.
  GprTransparentRosterExportDialog* dialog() const { return host.findChild<GprTransparentRosterExportDialog*>(); }
  GprTransparentRosterSettingsPanel* panel() const { return dialog()->settingsPanel(); }
  CustomSlider* slider(GprRosterSlider which) const { return panel()->slider(which); }
  // The dialog's answer once it has gone.
  std::optional<QString> closeDialog() {
    // A dialog that closed by itself, or was never opened, skips the click; only an answer not yet
    // taken is then collected. This lets TearDown call it after any test.
    if (dialog()) {
      click(dialog()->closeButton());
      settleUntil([this] { return dialog() == nullptr; });
    }
    std::optional<QString> answer;
    if (running) answer = runUntilDone(std::move(*running));
    // The task was moved from, so the optional is emptied to keep a second call from running it
    // again.
    running.reset();
    return answer;
  }
  // A failed ASSERT here leaves only this helper: the test is marked failed but goes on with its
  // next line.
  void click(QWidget* target, std::optional<QPoint> local = std::nullopt) {
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->isVisible());
    // The press goes to the window at the target's place, so a widget lying on top would receive
    // it instead, as for a user.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, target->mapTo(&host, local.value_or(target->rect().center())));
    settlePosted();
  }
  // Check boxes are pressed on their indicator, as their row is wider than their text.
  void toggle(QWidget* target) { click(target, QPoint(8, target->height() / 2)); }
  void typeInto(CustomSlider* target, const QString& text) {
    // A slider scrolled out of the panel cannot be hit by a press through the window.
    panel()->ensureWidgetVisible(target);
    settlePosted();
    click(target->readout());
    ASSERT_TRUE(target->valueField()->isVisible());
    // Selects the shown value so that the typed text replaces it rather than joining it.
    QTest::keyClick(host.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    test_support::typeThroughWindow(&host, text);
    QTest::keyClick(host.windowHandle(), Qt::Key_Return);
    settlePosted();
  }
  // Grabs the viewport alone; a swatch in the settings panel would otherwise add its own colour to
  // the pixel counts.
  QImage previewPixels() const { return dialog()->viewport()->grab().toImage(); }
  DialogRoute* topRoute() const { return test_support::topDialogOf(&host); }
  QPushButton* topButton(const QString& text) const {
    // Only the topmost route is searched, so a button with the same text in a dialog below is not
    // found.
    DialogRoute* route = topRoute();
    if (!route) return nullptr;
    for (QPushButton* button : route->findChildren<QPushButton*>()) {
      if (button->text() == text) return button;
    }
    // A missing button gives null, which click() reports as a failure.
    return nullptr;
  }
  // Opens a colour dialog from its swatch, types the hex colour and answers with the button.
  void pickColour(QPushButton* swatch, const QString& hex, const QString& answer) {
    panel()->ensureWidgetVisible(swatch);
    settlePosted();
    click(swatch);
    ASSERT_TRUE(settleUntil([this] { return topRoute() && topRoute()->findChild<QColorDialog*>(); }));
    QLineEdit* hexField = nullptr;
    // QColorDialog gives no access to its hex field, and its number boxes hold line edits too; the
    // field is told apart by its leading #.
    for (QLineEdit* field : topRoute()->findChild<QColorDialog*>()->findChildren<QLineEdit*>()) {
      if (field->text().startsWith(u'#')) hexField = field;
    }
    ASSERT_NE(hexField, nullptr);
    click(hexField);
    QTest::keyClick(host.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    test_support::typeThroughWindow(&host, hex);
    // Leaves the hex field before the answer is pressed, so the typing is complete by then.
    QTest::keyClick(host.windowHandle(), Qt::Key_Tab);
    settlePosted();
    click(topButton(answer));
    // The colour dialog has gone when the style dialog is on top again; only then can the next
    // press reach the panel.
    ASSERT_TRUE(settleUntil([this] { return topRoute() && topRoute()->content() == dialog(); }));
  }
  GprTransparentRosterStyle storedStyle() const {
    const std::optional<QJsonValue> stored = store->read(QString::fromLatin1(kGprTransparentRosterStyleKey));
    // With nothing stored, an invalid QVariant is read, the same path as for a missing setting.
    return GprTransparentRosterStyle::fromPersist(stored ? stored->toVariant() : QVariant());
  }
  // Takes effect on a dialog opened afterwards; one already open writes its own style over this
  // when it closes.
  void storeStyle(const GprTransparentRosterStyle& style) {
    store->write(QString::fromLatin1(kGprTransparentRosterStyleKey), QJsonValue::fromVariant(style.toPersistMap()));
  }

  // Declared before the store, so the folder is removed only after the store has been destroyed.
  QTemporaryDir folder;
  std::unique_ptr<AppKeyValueStore> store;
  QWidget host;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  AnswerGate listGate;
  AnswerGate loadGate;
  AnswerGate exportGate;
  QStringList families{QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")};
  bool listFails = false;
  // Families whose load throws; a family can be stored and fail here without being in the list
  // above.
  QStringList failingFamilies;
  QStringList loads;
  std::vector<GprTransparentRosterStyle> exported;
  int exportsFinished = 0;
  // Left empty it stands for an export that saved no file.
  std::optional<QString> exportAnswer;
  // Empty when no dialog was opened or its answer has been taken. Being last, it is destroyed
  // first, while the store and the gates it uses still exist.
  std::optional<QCoro::Task<std::optional<QString>>> running;
};

TEST_F(GprTransparentDialogTest, WithoutSeatedFacesNothingCanBeExported) {
  open({rosterFace(1, 100, std::nullopt, QStringLiteral("王"))});
  EXPECT_TRUE(dialog()->noSeatsLabel()->isVisible());
  EXPECT_EQ(dialog()->noSeatsLabel()->text(), QStringLiteral("无座次数据"));
  EXPECT_FALSE(dialog()->viewport()->isVisible());
  EXPECT_EQ(dialog()->pixelSizeLabel()->text(), QStringLiteral("—"));
  EXPECT_EQ(dialog()->zoomLabel()->text(), QStringLiteral("—"));
  EXPECT_FALSE(dialog()->fitButton()->isEnabled());
  // Asserted first, so that the disabled button below can only come from the missing seats.
  ASSERT_TRUE(dialog()->fontReady()) << "the font loaded";
  EXPECT_FALSE(dialog()->confirmButton()->isEnabled()) << "whatever the font state";
  EXPECT_FALSE(panel()->rowNumberBox()->isEnabled());
  toggle(panel()->rowNumberBox());
  EXPECT_FALSE(dialog()->style().showRowNumber) << "a disabled box changes nothing";
  // Pressing the disabled button as a user would must not reach the export callback either.
  click(dialog()->confirmButton());
  EXPECT_TRUE(exported.empty());
}

TEST_F(GprTransparentDialogTest, TheRowLabelControlsAreDisabledWithoutSeatsAndFollowTheSwitchWithThem) {
  GprTransparentRosterStyle labelled;
  // Labels are on in both passes, so what is disabled in the first pass is due to the missing
  // seats and not to the switch.
  labelled.showRowNumber = true;
  for (const bool seated : {false, true}) {
    SCOPED_TRACE(seated);
    // Stored again for each pass, because closing a dialog writes its style back.
    storeStyle(labelled);
    open(seated ? seatedFaces() : std::vector{rosterFace(1, 100, std::nullopt, QStringLiteral("王"))});
    EXPECT_TRUE(panel()->directionSwitch()->isVisible());
    EXPECT_EQ(panel()->directionSwitch()->isSwitchEnabled(), seated);
    EXPECT_EQ(slider(GprRosterSlider::rowNumberFontWeight)->config().enabled(), seated);
    EXPECT_EQ(slider(GprRosterSlider::rowNumberColSpacing)->config().enabled(), seated);
    if (seated) {
      panel()->ensureWidgetVisible(panel()->directionSwitch());
      settlePosted();
      // Cells count from 0, so this is the third choice, matching the selected index 2 below.
      click(panel()->directionSwitch()->cell(2));
      EXPECT_EQ(dialog()->style().rowNumberDirection, GprTransparentRosterRowNumberDirection::rightStart);
      EXPECT_EQ(panel()->directionSwitch()->selectedIndex(), 2);
      // One label cell for each of the two rows in seatedFaces().
      EXPECT_EQ(dialog()->layout().rowLabelCells.size(), 2u) << "the preview's layout has its label column";
      toggle(panel()->rowNumberBox());
      EXPECT_FALSE(panel()->directionSwitch()->isVisible()) << "labels off: the direction goes";
      EXPECT_TRUE(dialog()->layout().rowLabelCells.empty());
    }
    closeDialog();
  }
}

TEST_F(GprTransparentDialogTest, TheExportWaitsForTheFontAndAFailureShowsItsTextUntilAnotherFamilyLoads) {
  struct Case {
    const char* name;
    bool listFails;
    QString storedFamily;
    bool ready;
    // Empty when no error is expected; the label must then be hidden.
    QString error;
  };
  const Case cases[] = {
      {"the platform family", false, QString(), true, QString()},
      {"a family that loads", false, QStringLiteral("DejaVu Sans"), true, QString()},
      {"a family that cannot load", false, QStringLiteral("Broken Sans"), false, QStringLiteral("无法加载字体：Broken Sans")},
      {"no family list", true, QString(), false, QStringLiteral("字体列表读取失败")},
  };
  failingFamilies = {QStringLiteral("Broken Sans")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    listFails = c.listFails;
    GprTransparentRosterStyle style;
    style.fontFamily = c.storedFamily;
    storeStyle(style);
    // Held before opening, so that the dialog can be seen while its families are still loading.
    listGate.close();
    open();
    EXPECT_TRUE(panel()->fontField()->loading()) << "a ring while the families load";
    EXPECT_FALSE(dialog()->confirmButton()->isEnabled());
    listGate.open();
    ASSERT_TRUE(settleUntil([this] { return !dialog()->loadingFonts(); }));
    settlePosted();
    EXPECT_EQ(dialog()->fontReady(), c.ready);
    // The faces are seated here, so the font alone decides whether the export is enabled.
    EXPECT_EQ(dialog()->confirmButton()->isEnabled(), c.ready);
    EXPECT_EQ(panel()->fontErrorLabel()->isVisible(), !c.error.isEmpty());
    if (!c.error.isEmpty()) {
      EXPECT_EQ(panel()->fontErrorLabel()->text(), c.error);
    }
    closeDialog();
  }

  // Another family from the picker clears the failure once it has loaded.
  listFails = false;
  GprTransparentRosterStyle broken;
  broken.fontFamily = QStringLiteral("Broken Sans");
  storeStyle(broken);
  open();
  ASSERT_FALSE(dialog()->fontReady());
  // Closed only after the broken family has failed, so what it holds back is the load of the
  // family picked next.
  loadGate.close();
  click(panel()->fontField()->field());
  ASSERT_TRUE(settleUntil([this] { return topRoute() && topRoute()->findChild<GprFontPickerDialog*>(); }));
  auto* picker = topRoute()->findChild<GprFontPickerDialog*>();
  QListWidgetItem* row = picker->list()->findItems(QStringLiteral("DejaVu Sans"), Qt::MatchExactly).value(0);
  ASSERT_NE(row, nullptr);
  // The item's rectangle is in the coordinates of the list's viewport, so the press is aimed at
  // the viewport and not at the list.
  click(picker->list()->viewport(), picker->list()->visualItemRect(row).center());
  // The picker has closed but the new family's load still waits at its gate, which is the state
  // checked next.
  ASSERT_TRUE(settleUntil([this] { return topRoute() && topRoute()->content() == dialog(); }));
  EXPECT_EQ(dialog()->style().fontFamily, QStringLiteral("DejaVu Sans"));
  EXPECT_FALSE(dialog()->confirmButton()->isEnabled()) << "disabled until the new family has loaded";
  loadGate.open();
  settlePosted();
  EXPECT_TRUE(dialog()->confirmButton()->isEnabled());
  EXPECT_FALSE(panel()->fontErrorLabel()->isVisible());
}

TEST_F(GprTransparentDialogTest, AWeightChangeLoadsTheFontAgainButKeepsTheExportEnabled) {
  open();
  ASSERT_TRUE(dialog()->confirmButton()->isEnabled());
  // Forgets the load made on opening, so that only the weight change is counted.
  loads.clear();
  // Keeps the new load unfinished while the button is checked; TearDown opens the gate again.
  loadGate.close();
  typeInto(slider(GprRosterSlider::fontWeight), QStringLiteral("700"));
  // Exactly one entry: typing three digits starts one load, not one for each key.
  EXPECT_EQ(loads, QStringList{GprExportFontDefaults::platformFamily()});
  EXPECT_TRUE(dialog()->confirmButton()->isEnabled()) << "the export loads the weight itself";
  loads.clear();
  typeInto(slider(GprRosterSlider::sheetPadding), QStringLiteral("5"));
  EXPECT_TRUE(loads.isEmpty()) << "other sliders load nothing";
}

TEST_F(GprTransparentDialogTest, ADoubleTapSetsTheSlidersOwnResetValue) {
  struct Case {
    GprRosterSlider which;
    // A pointer to the style's member lets one loop body read whichever value the slider edits.
    double GprTransparentRosterStyle::* field;
    double reset;
    const char* shown;
  };
  GprTransparentRosterStyle shadowed;
  // The shadow sliders are shown only while the shadow is on, and a press needs a visible widget.
  // The offset and blur start away from their reset values.
  shadowed.shadowEnabled = true;
  shadowed.shadowOffsetX = 9;
  shadowed.shadowBlur = 12;
  storeStyle(shadowed);
  open();
  for (const Case& c : {Case{GprRosterSlider::fontSize, &GprTransparentRosterStyle::fontSize, 10, "10"},
                        Case{GprRosterSlider::shadowBlur, &GprTransparentRosterStyle::shadowBlur, 4, "4.0"},
                        Case{GprRosterSlider::shadowOffsetX, &GprTransparentRosterStyle::shadowOffsetX, 0, "0.0"},
                        Case{GprRosterSlider::fontWeight, &GprTransparentRosterStyle::fontWeight, 100, "100"}}) {
    CustomSlider* target = slider(c.which);
    SCOPED_TRACE(target->config().label.toStdString());
    panel()->ensureWidgetVisible(target);
    settlePosted();
    CustomSliderTrackArea* track = target->trackArea();
    // Three quarters along the track lies away from each reset value tested, so the first tap has
    // to change the value.
    const QPoint at(track->width() * 3 / 4, track->height() / 2);
    click(track, at);
    EXPECT_NE(dialog()->style().*(c.field), c.reset) << "a first tap jumps to the tapped value";
    // A second press on the same spot completes the double tap, which must give the reset value
    // and not the tapped one again.
    click(track, at);
    EXPECT_EQ(dialog()->style().*(c.field), c.reset);
    // The text also pins each slider's format: a blur of 4 reads 4.0, a font size of 10 reads 10.
    EXPECT_EQ(target->displayText(), QString::fromLatin1(c.shown));
  }
}

TEST_F(GprTransparentDialogTest, TypedValuesAreReadTrimmedClampedAndShownInTheSlidersFormat) {
  struct Case {
    GprRosterSlider which;
    QString typed;
    double GprTransparentRosterStyle::* field;
    double stored;
    const char* shown;
  };
  open();
  // Keeps the row spacing from before any typing; text that is no number must leave it unchanged.
  const GprTransparentRosterStyle before = dialog()->style();
  // The stored value is only clamped, while the shown one is rounded: 3.26 is stored as typed and
  // shown as 3.3, a weight of 449 is stored as 449 and shown as 400. Out of range, -20 becomes -8
  // and 500 becomes 120.
  for (const Case& c : {Case{GprRosterSlider::letterSpacing, QStringLiteral(" 3.26 "), &GprTransparentRosterStyle::letterSpacing, 3.26, "3.3"},
                        Case{GprRosterSlider::letterSpacing, QStringLiteral("-20"), &GprTransparentRosterStyle::letterSpacing, -8, "-8.0"},
                        Case{GprRosterSlider::fontWeight, QStringLiteral("449"), &GprTransparentRosterStyle::fontWeight, 449, "400"},
                        Case{GprRosterSlider::sheetPadding, QStringLiteral("500"), &GprTransparentRosterStyle::sheetPadding, 120, "120"},
                        Case{GprRosterSlider::rowSpacing, QStringLiteral("abc"), &GprTransparentRosterStyle::rowSpacing, before.rowSpacing, "8"},
                        Case{GprRosterSlider::colSpacing, QStringLiteral("12.6"), &GprTransparentRosterStyle::colSpacing, 12.6, "13"}}) {
    CustomSlider* target = slider(c.which);
    SCOPED_TRACE(target->config().label.toStdString() + " " + c.typed.toStdString());
    typeInto(target, c.typed);
    EXPECT_DOUBLE_EQ(dialog()->style().*(c.field), c.stored);
    EXPECT_EQ(target->displayText(), QString::fromLatin1(c.shown));
  }
}

TEST_F(GprTransparentDialogTest, TheStoredStyleIsShownAndTheEditedStyleIsStoredWhenTheDialogCloses) {
  GprTransparentRosterStyle wide;
  // Beyond the slider's end of 120, so the shown value and the stored one differ.
  wide.sheetPadding = 200;
  wide.fontSize = 30;
  storeStyle(wide);
  open();
  EXPECT_EQ(slider(GprRosterSlider::sheetPadding)->displayText(), QStringLiteral("120"));
  EXPECT_EQ(dialog()->style().sheetPadding, 200) << "the stored value changes only when the slider moves";
  GprTransparentRosterStyle used = wide;
  // The size label and the preview work with the clamped padding although the style keeps 200. The
  // content is therefore 240 larger than the layout each way: 120 on either side.
  used.sheetPadding = 120;
  const QSize pixels = gprTransparentRosterExportPngPixelSize(dialog()->layout(), used);
  EXPECT_EQ(dialog()->pixelSizeLabel()->text(), QStringLiteral("%1 × %2 px").arg(pixels.width()).arg(pixels.height()));
  EXPECT_EQ(dialog()->viewport()->state().contentSize(),
            QSizeF(dialog()->layout().width + 240, dialog()->layout().height + 240));

  typeInto(slider(GprRosterSlider::fontSize), QStringLiteral("40"));
  toggle(panel()->shadowBox());
  EXPECT_TRUE(panel()->shadowColourSwatch()->isVisible()) << "the shadow's controls follow its box";
  EXPECT_EQ(storedStyle(), wide) << "nothing stored while the dialog is open";
  // Copied now, since the dialog and its style are gone after closing.
  const GprTransparentRosterStyle edited = dialog()->style();
  closeDialog();
  EXPECT_EQ(storedStyle(), edited);
  // The whole style is written, 17 entries, not just the values that were changed.
  EXPECT_EQ(store->read(QString::fromLatin1(kGprTransparentRosterStyleKey))->toObject().size(), 17);

  // A second dialog on the same store shows that the stored style is read back in full.
  open();
  EXPECT_EQ(dialog()->style(), edited);
  EXPECT_EQ(slider(GprRosterSlider::fontSize)->displayText(), QStringLiteral("40"));
  EXPECT_TRUE(panel()->shadowBox()->isChecked());
  EXPECT_TRUE(slider(GprRosterSlider::shadowBlur)->isVisible());
}

TEST_F(GprTransparentDialogTest, AStoredValueThatIsNoMapGivesTheDefaultsAndTheFullStyleIsStoredAfter) {
  // A string where an object is expected must be taken as no style at all, without failing.
  store->write(QString::fromLatin1(kGprTransparentRosterStyleKey), QJsonValue(QStringLiteral("oops")));
  open();
  EXPECT_EQ(dialog()->style(), GprTransparentRosterStyle());
  EXPECT_FALSE(panel()->shadowColourSwatch()->isVisible());
  EXPECT_EQ(panel()->fontField()->displayValue(), GprExportFontDefaults::platformFamily());
  closeDialog();
  const std::optional<QJsonValue> stored = store->read(QString::fromLatin1(kGprTransparentRosterStyleKey));
  ASSERT_TRUE(stored && stored->isObject());
  // The expected map takes the same way through JSON as the stored one, so both sides hold the
  // same number types.
  EXPECT_EQ(stored->toObject().toVariantMap(), QJsonValue::fromVariant(GprTransparentRosterStyle().toPersistMap()).toObject().toVariantMap());
}

TEST_F(GprTransparentDialogTest, TheColourDialogsAndTheSlidersReachThePreviewsPixels) {
  open();
  // The zoom reads as a dash until the preview has a scale; pixels grabbed earlier would say
  // nothing.
  ASSERT_TRUE(settleUntil([this] { return dialog()->zoomLabel()->text() != QStringLiteral("—"); }));
  const QColor red(255, 0, 0);
  // No red beforehand, so red pixels found later must come from the chosen colour.
  EXPECT_EQ(pixelsNear(previewPixels(), red).count, 0);

  // Cancelling comes first: the typed green must not stay in the style.
  pickColour(panel()->fontColourSwatch(), QStringLiteral("#00ff00"), QStringLiteral("取消"));
  EXPECT_EQ(dialog()->style().fontColor, QColor(0, 0, 0)) << "cancelled: unchanged";
  pickColour(panel()->fontColourSwatch(), QStringLiteral("#ff0000"), QStringLiteral("确定"));
  EXPECT_EQ(dialog()->style().fontColor, red);
  const ColourPixels small = pixelsNear(previewPixels(), red);
  EXPECT_GT(small.count, 20) << "the names are drawn red";

  // The size slider: the glyphs' height in sheet units follows it (the view is fitted each time).
  const double smallScale = dialog()->viewport()->state().scale();
  typeInto(slider(GprRosterSlider::fontSize), QStringLiteral("48"));
  // The larger font makes a larger sheet; fitting it again brings all the names back into view at
  // a new scale.
  click(dialog()->fitButton());
  settlePosted();
  const ColourPixels large = pixelsNear(previewPixels(), red);
  const double largeScale = dialog()->viewport()->state().scale();
  ASSERT_GT(small.top, -1);
  ASSERT_GT(large.top, -1);
  // Dividing by the scale turns screen rows into sheet units: 30 rows at a scale of 0.5 are 60
  // units. Without it the two fitted views could not be compared.
  const double smallSpan = (small.bottom - small.top + 1) / smallScale;
  const double largeSpan = (large.bottom - large.top + 1) / largeScale;
  EXPECT_GT(largeSpan, 2 * smallSpan) << smallSpan << " -> " << largeSpan;

  // The shadow's colour, with its own opacity, under the red names.
  toggle(panel()->shadowBox());
  // A shadow moved down by 12 with no blur shows sharp below the names instead of hiding behind
  // them.
  typeInto(slider(GprRosterSlider::shadowOffsetY), QStringLiteral("12"));
  typeInto(slider(GprRosterSlider::shadowBlur), QStringLiteral("0"));
  EXPECT_EQ(pixelsNear(previewPixels(), QColor(0, 0, 255)).count, 0);
  pickColour(panel()->shadowColourSwatch(), QStringLiteral("#0000ff"), QStringLiteral("确定"));
  EXPECT_EQ(dialog()->style().shadowColor.rgb(), QColor(0, 0, 255).rgb());
  // The typed hex colour holds no alpha, so the opacity has to come from the style's earlier
  // shadow colour.
  EXPECT_EQ(dialog()->style().shadowColor.alpha(), 128) << "the stored opacity is kept";
  // Blue at alpha 128 over white is about (127, 127, 255), within 70 of the colour sought. Solid
  // blue is not, as its red and green of 0 are 118 away.
  EXPECT_GT(pixelsNear(previewPixels(), QColor(118, 118, 240), 70).count, 20) << "a half-clear blue shadow";
}

TEST_F(GprTransparentDialogTest, NoSavedFileLeavesTheDialogOpenAndASavedFileClosesItWithThePath) {
  open();
  typeInto(slider(GprRosterSlider::fontSize), QStringLiteral("22"));
  // Holds the export so that the ring and the hidden button can be seen while it runs.
  exportGate.close();
  click(dialog()->confirmButton());
  ASSERT_EQ(exported.size(), 1u);
  EXPECT_EQ(exported[0], dialog()->style());
  EXPECT_TRUE(dialog()->exportRing()->isVisible()) << "a ring while the export runs";
  EXPECT_FALSE(dialog()->confirmButton()->isVisible());
  exportGate.open();
  settlePosted();
  // exportAnswer is still empty here, which the dialog takes as no file saved.
  ASSERT_NE(dialog(), nullptr) << "nothing saved: the dialog stays";
  EXPECT_TRUE(dialog()->confirmButton()->isEnabled());
  EXPECT_EQ(dialog()->style().fontSize, 22) << "with its settings";

  exportAnswer = folder.filePath(QStringLiteral("saved.png"));
  click(dialog()->confirmButton());
  ASSERT_TRUE(settleUntil([this] { return dialog() == nullptr; }));
  ASSERT_TRUE(running);
  // The dialog closed by itself, so its task is awaited directly and its result must be the saved
  // path.
  EXPECT_EQ(runUntilDone(std::move(*running)), exportAnswer);
  running.reset();
  EXPECT_EQ(storedStyle().fontSize, 22) << "stored after the export too";
}

TEST_F(GprTransparentDialogTest, ClosingDuringAnExportClosesAtOnceAndTheExportStillFinishes) {
  open();
  exportGate.close();
  // A path is ready, so the empty answer below shows that closing did not wait for the export.
  exportAnswer = folder.filePath(QStringLiteral("late.png"));
  click(dialog()->confirmButton());
  ASSERT_EQ(exported.size(), 1u);
  // Returns although the gate is still closed; a dialog waiting for its export would hang here.
  EXPECT_EQ(closeDialog(), std::nullopt) << "closed without a result";
  EXPECT_EQ(exportsFinished, 0);
  exportGate.open();
  settlePosted();
  // The callback passed its gate after the dialog was gone, so the running export must not depend
  // on the dialog.
  EXPECT_EQ(exportsFinished, 1) << "the export ran on";
}


// A colour swatch stands out from the dark panel whatever its colour: the default black one included.
TEST_F(GprTransparentDialogTest, EveryColourSwatchShowsAnOutlineOnTheDarkPanel) {
  // The app's dark panels, as the running app sets them.
  struct AppLook {
    // Initialised before the constructor's body runs, so it holds the palette from before the
    // change.
    QPalette before = QApplication::palette();
    AppLook() { QApplication::setPalette(appPalette()); }
    // Puts the palette back on leaving the test, also after a failed ASSERT, so later tests are
    // not affected.
    ~AppLook() { QApplication::setPalette(before); }
  } look;
  // Set on the host before opening, so that the dialog inside it is styled from the start.
  host.setStyleSheet(appStyleSheet());
  open();
  // The shadow's swatch is visible only while the shadow is on.
  toggle(panel()->shadowBox());
  for (QPushButton* swatch : {panel()->fontColourSwatch(), panel()->shadowColourSwatch()}) {
    panel()->ensureWidgetVisible(swatch);
    settlePosted();
    ASSERT_TRUE(swatch->isVisible());
    const QImage shown = dialog()->window()->grab().toImage();
    // The grab covers the whole window, so the swatch's corner is mapped into the window's
    // coordinates to sample it.
    const QPoint origin = swatch->mapTo(dialog()->window(), QPoint(0, 0));
    const QColor inside = shown.pixelColor(origin + QPoint(swatch->width() / 2, swatch->height() / 2));
    // Four pixels above the swatch, on the panel; the edge sample below is the swatch's own top
    // row.
    const QColor outside = shown.pixelColor(origin + QPoint(swatch->width() / 2, -4));
    const QColor edge = shown.pixelColor(origin + QPoint(swatch->width() / 2, 0));
    SCOPED_TRACE(testing::Message() << "inside " << inside.name().toStdString() << " outside "
                                    << outside.name().toStdString() << " edge " << edge.name().toStdString());
    EXPECT_LT(outside.lightness(), 80) << "a dark panel";
    EXPECT_LT(inside.lightness(), 80) << "the swatch shows its dark colour";
    // The edge must beat the lighter of its two neighbours by more than 90 of 255: with 20 inside
    // and 45 outside it needs at least 136.
    EXPECT_GT(edge.lightness() - std::max(inside.lightness(), outside.lightness()), 90)
        << "the outline stands out from both the colour and the panel";
  }
  // Leaves a picture in the temporary folder to look at; whether it could be saved does not affect
  // the test.
  dialog()->window()->grab().save(QDir::temp().filePath(QStringLiteral("gpr_transparent_swatches.png")));
}

}  // namespace
}  // namespace gpr_transparent_dialog_test

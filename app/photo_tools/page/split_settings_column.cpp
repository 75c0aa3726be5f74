/*
 * Builds the settings side of the split dialog and keeps it in step with the controller, which
 * holds the actual settings. Clicks and typing are sent to the controller as small edits, and
 * refresh() goes the other way, copying settings, busy state and entry text into the widgets. The
 * widgets therefore hold no settings of their own, and after a change from elsewhere refresh() has
 * to run for them to show it. While the controller is busy the inputs are disabled and edits are
 * dropped as well.
 */
#include "photo_tools/page/split_settings_column.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "page/component/common/app_style.h"
#include "photo_tools/page/pt_busy_button.h"
#include "photo_tools/page/pt_dialog_parts.h"
#include "photo_tools/page/split_option_card.h"

namespace {

constexpr int kColumnWidth = 300;
// The range shared by the strip count, the grid rows and the grid columns; the click handlers
// clamp to it and showCounter() disables the buttons at its ends.
constexpr int kLeast = 1;
constexpr int kMost = 99;

// One grid card: `preset` is the number stored in the settings to mark the card as chosen, while
// `rows` and `cols` are both applied on a click and drawn in its picture.
struct GridPreset {
  int preset;
  int rows;
  int cols;
  const char* label;
};
// Positions here match those in _gridCards, as those in kStripCounts match _countCards; refresh()
// pairs them by index, so a table and its card array must change together.
constexpr std::array<GridPreset, 3> kGridPresets{{{4, 2, 2, "4张"}, {6, 2, 3, "6张"}, {9, 3, 3, "9张"}}};
constexpr std::array<int, 3> kStripCounts{2, 3, 4};

QPushButton* splitSmallButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFixedSize(28, 28);
  return button;
}

// The stepper: "−", the value, "+".
PtSplitCounter splitStepper(QWidget* parent) {
  // Filled with the same parts as the spinner, so that showCounter() can update either without
  // knowing its layout.
  PtSplitCounter counter;
  counter.widget = new QWidget(parent);
  auto* row = new QHBoxLayout(counter.widget);
  row->setContentsMargins(0, 0, 0, 0);
  counter.less = splitSmallButton(QStringLiteral("−"), counter.widget);
  counter.value = new QLabel(counter.widget);
  counter.value->setAlignment(Qt::AlignCenter);
  // The minimum width keeps the buttons from shifting when a short value gains a digit, as from 9
  // to 10.
  counter.value->setMinimumWidth(56);
  counter.more = splitSmallButton(QStringLiteral("+"), counter.widget);
  row->addWidget(counter.less);
  row->addWidget(counter.value);
  row->addWidget(counter.more);
  return counter;
}

// The spinner: the value, then a narrow column with the up arrow over the down arrow.
PtSplitCounter splitSpinner(QWidget* parent) {
  PtSplitCounter counter;
  counter.widget = new QWidget(parent);
  auto* row = new QHBoxLayout(counter.widget);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  counter.value = new QLabel(counter.widget);
  counter.value->setMinimumWidth(40);
  auto* arrows = new QVBoxLayout();
  arrows->setSpacing(0);
  counter.more = new QPushButton(QStringLiteral("▲"), counter.widget);
  counter.less = new QPushButton(QStringLiteral("▼"), counter.widget);
  // The up arrow comes first in this list, which is what places it above the down arrow.
  for (QPushButton* arrow : {counter.more, counter.less}) {
    arrow->setFixedSize(22, 14);
    arrow->setStyleSheet(QStringLiteral("font-size: 8px; padding: 0;"));
    arrows->addWidget(arrow);
  }
  row->addWidget(counter.value);
  row->addLayout(arrows);
  return counter;
}

// At 1 the lower button is off, at 99 the raising one, and while busy both are off.
void showCounter(const PtSplitCounter& counter, int value, const QString& unit, bool idle) {
  counter.value->setText(QString::number(value) + QLatin1Char(' ') + unit);
  counter.less->setEnabled(idle && value > kLeast);
  counter.more->setEnabled(idle && value < kMost);
}

void styleSplitTab(QPushButton* tab, bool selected) {
  tab->setStyleSheet(QStringLiteral("border: none; border-radius: 6px; background: %1; color: %2;")
                         .arg(selected ? app_style::styleSheetColour(app_style::kButtonBackground)
                                       : QStringLiteral("transparent"),
                              app_style::styleSheetColour(selected ? app_style::kText : app_style::kSecondaryText)));
}

QHBoxLayout* splitCardRow() {
  auto* row = new QHBoxLayout();
  row->setSpacing(8);
  return row;
}

}  // namespace

PtSplitSettingsColumn::PtSplitSettingsColumn(PtImageSplitToolController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
  setObjectName(QStringLiteral("ptSplitSettingsColumn"));
  setFixedWidth(kColumnWidth);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 16);
  auto* scroll = new QScrollArea(this);
  // The body follows the width of the scroll area, which matters because the horizontal scroll bar
  // is switched off.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The column shows the dialog's own background through its scrolling part.
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  auto* body = new QWidget(scroll);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(14);
  column->addWidget(buildTabs());
  column->addWidget(buildStripBody());
  column->addWidget(buildGridBody());
  // The stretch takes up spare height, so a short set of options stays at the top instead of
  // spreading out.
  column->addStretch(1);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);
  // The export button is placed outside the scroll area and stays in view however long the options
  // are.
  _export = new PtBusyButton(QStringLiteral("导出"), {}, this);
  ptStylePrimaryButton(*_export, 40);
  connect(_export, &QPushButton::clicked, this, [this] { _tasks.keep(_controller.exportPieces()); });
  auto* foot = new QHBoxLayout();
  foot->setContentsMargins(16, 0, 16, 0);
  foot->addWidget(_export);
  outer->addLayout(foot);
  // Has to come last: it touches widgets that the build functions and the lines above create, and
  // it gives them their first values.
  refresh();
}

// Clicks that edit the settings pass through here. The busy check repeats what the disabled
// widgets already express, covering the time between the controller becoming busy and the next
// refresh(). The edit is a function applied to the settings, so each caller names only the fields
// it changes.
void PtSplitSettingsColumn::change(const std::function<void(PtSplitSettings&)>& edit) {
  if (!_controller.busy()) _controller.changeSettings(edit);
}

QWidget* PtSplitSettingsColumn::buildTabs() {
  auto* bar = new QFrame(this);
  bar->setObjectName(QStringLiteral("ptSplitAxisTabs"));
  bar->setStyleSheet(QStringLiteral("#ptSplitAxisTabs { background: #1C1C1E; border-radius: 8px; }"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(3, 3, 3, 3);
  row->setSpacing(3);
  const std::array<QString, 3> names{QStringLiteral("纵向"), QStringLiteral("横向"), QStringLiteral("宫格")};
  for (std::size_t at = 0; at < names.size(); ++at) {
    auto* tab = new QPushButton(names[at], bar);
    tab->setFixedHeight(30);
    // The tab's position is cast straight to the mode, here and in refresh(), so the names above
    // must stay in the order of the enum's values.
    const auto mode = PtSplitAxisMode(at);
    connect(tab, &QPushButton::clicked, this, [this, mode] {
      // Clicking the tab that is already open sends no edit; without this check it would count as
      // a change of settings.
      if (_controller.settings().axisMode != mode) change([mode](PtSplitSettings& s) { s.axisMode = mode; });
    });
    row->addWidget(tab, 1);
    _tabs[at] = tab;
  }
  return bar;
}

QWidget* PtSplitSettingsColumn::buildStripBody() {
  _stripBody = new QWidget(this);
  QVBoxLayout* column = ptBareColumn(_stripBody, 10);
  _equal = new QRadioButton(QStringLiteral("平均分割"), _stripBody);
  _precise = new QRadioButton(QStringLiteral("精准分割"), _stripBody);
  // The group makes the two choices exclusive, so checking one unchecks the other.
  auto* kinds = new QButtonGroup(_stripBody);
  kinds->addButton(_equal);
  kinds->addButton(_precise);
  const auto choose = [this](PtSplitKind kind) {
    if (_controller.settings().splitKind != kind) change([kind](PtSplitSettings& s) { s.splitKind = kind; });
    refresh();  // a click on a disabled choice's sibling must not leave the wrong one marked
  };
  // `clicked` is emitted for the user's clicks but not by setChecked(), so refresh() can mark a
  // choice without sending an edit back to the controller.
  connect(_equal, &QRadioButton::clicked, this, [choose] { choose(PtSplitKind::Equal); });
  connect(_precise, &QRadioButton::clicked, this, [choose] { choose(PtSplitKind::Precise); });

  _equalSection = new QWidget(_stripBody);
  QVBoxLayout* equal = ptBareColumn(_equalSection, 10);
  QHBoxLayout* cards = splitCardRow();
  for (std::size_t at = 0; at < kStripCounts.size(); ++at) {
    const int count = kStripCounts[at];
    auto* card = new PtSplitOptionCard(QString::number(count) + QStringLiteral("张"), _equalSection);
    // The count is captured by value because the handler runs long after this loop has ended.
    connect(card, &QPushButton::clicked, this, [this, count] {
      if (_controller.settings().equalCount != count) change([count](PtSplitSettings& s) { s.equalCount = count; });
    });
    cards->addWidget(card);
    _countCards[at] = card;
  }
  equal->addLayout(cards);
  auto* custom = new QHBoxLayout();
  custom->addWidget(ptSecondaryLabel(QStringLiteral("自定义："), _equalSection, 13));
  custom->addStretch(1);
  _stepper = splitStepper(_equalSection);
  custom->addWidget(_stepper.widget);
  equal->addLayout(custom);
  // The current count is read at the time of the click, so a step starts from the latest value
  // whether a card or the stepper set it: 4 and a step of +1 give 5, and 99 stays 99. The lambda
  // is local, so the connections below hold copies of it.
  const auto step = [this](int by) {
    const int next = std::clamp(_controller.settings().equalCount + by, kLeast, kMost);
    change([next](PtSplitSettings& s) { s.equalCount = next; });
  };
  connect(_stepper.less, &QPushButton::clicked, this, [step] { step(-1); });
  connect(_stepper.more, &QPushButton::clicked, this, [step] { step(+1); });

  _preciseSection = new QWidget(_stripBody);
  QVBoxLayout* preciseColumn = ptBareColumn(_preciseSection, 6);
  auto* precise = new QHBoxLayout();
  _entry = new QLineEdit(_preciseSection);
  _entry->setPlaceholderText(QStringLiteral("请输入数值"));
  precise->addWidget(_entry, 1);
  precise->addWidget(ptSecondaryLabel(QStringLiteral("像素/张"), _preciseSection, 13));
  preciseColumn->addLayout(precise);
  _movedNote = ptSecondaryLabel(QStringLiteral("分割线已手动拖动，各张尺寸以分割线为准"), _preciseSection, 12);
  _movedNote->setWordWrap(true);
  preciseColumn->addWidget(_movedNote);
  // `textEdited` reports typing only, not setText(), which keeps refresh() from feeding its own
  // text back. The text is passed on as typed, with no check of its content here.
  connect(_entry, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!_controller.busy()) _controller.setPrecisePxText(text);
  });

  column->addWidget(_equal);
  column->addWidget(_equalSection);
  column->addWidget(_precise);
  column->addWidget(_preciseSection);
  return _stripBody;
}

QWidget* PtSplitSettingsColumn::buildGridBody() {
  _gridBody = new QWidget(this);
  QVBoxLayout* column = ptBareColumn(_gridBody, 10);
  column->addWidget(ptSecondaryLabel(QStringLiteral("平均分割"), _gridBody, 13));
  QHBoxLayout* cards = splitCardRow();
  for (std::size_t at = 0; at < kGridPresets.size(); ++at) {
    const GridPreset preset = kGridPresets[at];
    // The table's labels are plain char strings holding Chinese text, so they are converted
    // explicitly from UTF-8.
    auto* card = new PtSplitOptionCard(QString::fromUtf8(preset.label), _gridBody);
    // Also when chosen already: its rows and columns come back and the dragged guides go.
    connect(card, &QPushButton::clicked, this, [this, preset] {
      // All three fields change in one edit, so the controller does not see a preset paired with
      // another one's rows: the second card sets 6, 2 and 3 together.
      change([preset](PtSplitSettings& s) {
        s.gridPreset = preset.preset;
        s.gridRows = preset.rows;
        s.gridCols = preset.cols;
      });
    });
    cards->addWidget(card);
    _gridCards[at] = card;
  }
  column->addLayout(cards);
  auto* custom = new QHBoxLayout();
  custom->setSpacing(6);
  custom->addWidget(ptSecondaryLabel(QStringLiteral("自定义:"), _gridBody, 13));
  _rows = splitSpinner(_gridBody);
  _cols = splitSpinner(_gridBody);
  custom->addWidget(_rows.widget);
  custom->addWidget(ptSecondaryLabel(QStringLiteral("×"), _gridBody, 13));
  custom->addWidget(_cols.widget);
  custom->addStretch(1);
  column->addLayout(custom);
  // One handler serves both spinners: `rows` selects the field to read and to write. From 2 rows
  // and 3 columns, spin(true, +1) gives 3 rows and leaves the columns alone.
  const auto spin = [this](bool rows, int by) {
    const PtSplitSettings& now = _controller.settings();
    const int next = std::clamp((rows ? now.gridRows : now.gridCols) + by, kLeast, kMost);
    change([rows, next](PtSplitSettings& s) { (rows ? s.gridRows : s.gridCols) = next; });
  };
  connect(_rows.more, &QPushButton::clicked, this, [spin] { spin(true, +1); });
  connect(_rows.less, &QPushButton::clicked, this, [spin] { spin(true, -1); });
  connect(_cols.more, &QPushButton::clicked, this, [spin] { spin(false, +1); });
  connect(_cols.less, &QPushButton::clicked, this, [spin] { spin(false, -1); });
  return _gridBody;
}

// Safe to repeat at any time after construction, since it only reads the controller and sets the
// widgets to match; nothing is carried over from the call before.
void PtSplitSettingsColumn::refresh() {
  const PtSplitSettings& s = _controller.settings();
  const bool idle = !_controller.busy();
  for (std::size_t at = 0; at < _tabs.size(); ++at) {
    styleSplitTab(_tabs[at], PtSplitAxisMode(at) == s.axisMode);
    _tabs[at]->setEnabled(idle);
  }
  const bool grid = s.axisMode == PtSplitAxisMode::Grid;
  // Only one body is visible at a time. The hidden one is still updated below, so it is right as
  // soon as its tab is opened.
  _stripBody->setVisible(!grid);
  _gridBody->setVisible(grid);
  const bool equal = s.splitKind == PtSplitKind::Equal;
  // Both calls are needed: in an exclusive group, unchecking the checked button has no effect. On
  // a change from equal to precise the first call does nothing, and the second checks the other
  // button and thereby clears this one.
  _equal->setChecked(equal);
  _precise->setChecked(!equal);
  _equal->setEnabled(idle);
  _precise->setEnabled(idle);
  _equalSection->setVisible(equal);
  _preciseSection->setVisible(!equal);
  // The strip cards exist in grid mode too, though hidden; they are then drawn as for vertical
  // strips, because a strip picture needs one of the two directions.
  const PtSplitAxisMode cardOrientation = s.axisMode == PtSplitAxisMode::Horizontal ? PtSplitAxisMode::Horizontal
                                                                                    : PtSplitAxisMode::Vertical;
  for (std::size_t at = 0; at < _countCards.size(); ++at) {
    // A card is marked only when the count equals its own: 3 marks the second card, while a count
    // of 7 set with the stepper marks none.
    _countCards[at]->showCard(splitStripIcon(cardOrientation, kStripCounts[at]), s.equalCount == kStripCounts[at]);
    _countCards[at]->setEnabled(idle);
  }
  for (std::size_t at = 0; at < _gridCards.size(); ++at) {
    const GridPreset& preset = kGridPresets[at];
    _gridCards[at]->showCard({preset.rows, preset.cols}, s.gridPreset == preset.preset);
    _gridCards[at]->setEnabled(idle);
  }
  showCounter(_stepper, s.equalCount, QStringLiteral("张"), idle);
  showCounter(_rows, s.gridRows, QStringLiteral("行"), idle);
  showCounter(_cols, s.gridCols, QStringLiteral("列"), idle);
  // Set only when it differs, because setText() moves the cursor to the end and would disturb
  // someone typing in the middle of the number.
  if (_entry->text() != _controller.precisePxText()) _entry->setText(_controller.precisePxText());
  _entry->setEnabled(idle);
  _movedNote->setVisible(_controller.guidesMovedByHand());
  _export->setBusy(!idle);
}

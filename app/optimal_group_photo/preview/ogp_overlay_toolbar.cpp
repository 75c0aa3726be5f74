/*
 * Builds the band's widgets once and afterwards only updates them from the state passed in. Clicks
 * leave as signals and change nothing in the stored state; the owner answers with a new state
 * through setState, which rewrites texts, colours, visibility and enabling in one pass. The title
 * lies outside the row layout and is placed by hand after each state and each resize. The options
 * bar is a foreign widget put into a scroll area that is made on first use, and an event filter on
 * the bar refits it whenever its layout changes.
 */
#include "optimal_group_photo/preview/ogp_overlay_toolbar.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "optimal_group_photo/preview/ogp_toolbar_button.h"
#include "page/component/common/add_face_mode_toggle_button.h"
#include "page/component/common/toggle_switch.h"

namespace {

constexpr QRgb kBand = 0xFF18181A;

// The opacity from 0 to 1 becomes an alpha of 0 to 255 in the style sheet: 0.65 gives 166.
QLabel* textLabel(const QString& text, double opacity, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPixelSize(12);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, %1); background: transparent;").arg(qRound(255 * opacity)));
  return label;
}

void setLabelColour(QLabel* label, QColor colour) {
  // This replaces the label's whole style sheet, so the transparent background has to be repeated.
  // HexArgb keeps the alpha, which the plain colour name would drop.
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
}

// A thin vertical line fading out at both ends, with room around it.
class ToolbarDivider final : public QWidget {
 public:
  explicit ToolbarDivider(QWidget* parent) : QWidget(parent) { setFixedSize(40, 30); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The gradient covers the same span as the filled rectangle: at the fixed height of 30 it runs
    // from 8 to 22 and peaks at 15.
    QLinearGradient fade(0, 8, 0, height() - 8);
    fade.setColorAt(0, Qt::transparent);
    fade.setColorAt(0.5, QColor(255, 255, 255, 128));
    fade.setColorAt(1, Qt::transparent);
    // Half a unit wide: a pixel column at half strength on a screen of one pixel per unit.
    painter.setOpacity(0.5);
    painter.fillRect(QRectF(width() / 2.0 - 0.5, 8, 1, height() - 16), fade);
  }
};

// The people symbol before the counts.
class PeopleGlyph final : public QWidget {
 public:
  explicit PeopleGlyph(QWidget* parent) : QWidget(parent) { setFixedSize(17, 20); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintOgpGlyph(painter, OgpGlyph::people, QRectF(0, 3.5, 13, 13), QColor(255, 255, 255, qRound(255 * 0.65)));
  }
};

// A widget rather than layout spacing, because a widget can be hidden and then takes no room in
// the row.
QWidget* gap(int width, QWidget* parent) {
  auto* space = new QWidget(parent);
  space->setFixedWidth(width);
  return space;
}

OgpToolbarButtonLook iconLook(OgpGlyph glyph) { return {.symbol = glyph}; }

// A group of the right-hand side: a gap before the control, hidden with it.
QWidget* gapped(QWidget* control, int gapWidth, QWidget* parent) {
  auto* group = new QWidget(parent);
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(gapWidth, 0, 0, 0);
  row->setSpacing(0);
  // The layout makes the control a child of the group, so hiding the group takes both the control
  // and its margin out of the row.
  row->addWidget(control);
  return group;
}

}  // namespace

OgpOverlayToolbar::OgpOverlayToolbar(QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 0, 10, 0);
  row->setSpacing(0);
  _buildLeft(row);
  row->addStretch(1);
  _buildRight(row);
  // The title is not added to the row: it is centred on the whole band, while the groups beside it
  // differ in width.
  _title = textLabel({}, 0.82, this);
  _title->setAlignment(Qt::AlignCenter);
  // The title can lie over controls of the row; without this attribute it would take their clicks.
  _title->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Has to come last, since it writes to the widgets made above. It applies the default state, so
  // the band is consistent before the owner's first call.
  setState(_state);
}

void OgpOverlayToolbar::_buildLeft(QHBoxLayout* row) {
  _zoom = textLabel({}, 0.9, this);
  _zoom->setFixedWidth(34);
  _zoom->setAlignment(Qt::AlignCenter);
  row->addWidget(_zoom);
  _fit = new QPushButton(QStringLiteral("合适"), this);
  _fit->setFixedWidth(50);
  _fit->setCursor(Qt::PointingHandCursor);
  _fit->setStyleSheet(QStringLiteral(
      "QPushButton { color: rgba(255,255,255,128); background: transparent; border: none; font-size: 12px; }"
      "QPushButton:hover { color: white; background: rgba(255,255,255,20); border-radius: 4px; }"));
  connect(_fit, &QPushButton::clicked, this, &OgpOverlayToolbar::fitRequested);
  row->addWidget(_fit);
  row->addWidget(new ToolbarDivider(this));
  row->addWidget(new PeopleGlyph(this));
  _faceCount = textLabel({}, 0.65, this);
  row->addWidget(_faceCount);
  _replacedCount = textLabel({}, 0.45, this);
  row->addWidget(_replacedCount);
  _addFaceGap = gap(25, this);
  row->addWidget(_addFaceGap);
  _addFace = new AddFaceModeToggleButton(this);
  connect(_addFace, &QAbstractButton::clicked, this, &OgpOverlayToolbar::addFaceToggled);
  row->addWidget(_addFace);
}

// The order of the addWidget calls is the order from left to right. The buttons in wrapped groups
// are shown and hidden through their group, not by themselves.
void OgpOverlayToolbar::_buildRight(QHBoxLayout* row) {
  _undo = new OgpToolbarButton(iconLook(OgpGlyph::undo), this);
  _undo->setToolTip(QStringLiteral("撤销"));
  connect(_undo, &QAbstractButton::clicked, this, &OgpOverlayToolbar::undoRequested);
  _redo = new OgpToolbarButton(iconLook(OgpGlyph::redo), this);
  _redo->setToolTip(QStringLiteral("重做"));
  connect(_redo, &QAbstractButton::clicked, this, &OgpOverlayToolbar::redoRequested);
  _historyDivider = new ToolbarDivider(this);
  row->addWidget(_undo);
  row->addWidget(_redo);
  row->addWidget(_historyDivider);

  // The host stays empty until _showOptionsBar gets its first bar and puts the scroller into it.
  _optionsHost = new QWidget(this);
  auto* optionsRow = new QHBoxLayout(_optionsHost);
  optionsRow->setContentsMargins(0, 0, 0, 0);
  row->addWidget(_optionsHost);

  _selectControls = new QWidget(this);
  auto* selectRow = new QHBoxLayout(_selectControls);
  selectRow->setContentsMargins(0, 0, 0, 0);
  selectRow->setSpacing(0);
  selectRow->addWidget(textLabel(QStringLiteral("瑕疵高亮"), 0.65, _selectControls));
  selectRow->addSpacing(6);
  _highlightSwitch = new ToggleSwitch(_selectControls);
  _highlightSwitch->setScale(0.8);
  // Only the user's flips are requests; the switch following the state is not.
  connect(_highlightSwitch, &QAbstractButton::clicked, this, &OgpOverlayToolbar::issueHighlightRequested);
  selectRow->addWidget(_highlightSwitch);
  selectRow->addSpacing(12);
  _faceBoxes = new OgpToolbarButton(iconLook(OgpGlyph::faceBox), _selectControls);
  connect(_faceBoxes, &QAbstractButton::clicked, this, &OgpOverlayToolbar::faceBoxesToggled);
  selectRow->addWidget(_faceBoxes);
  row->addWidget(_selectControls);

  _bake = new OgpToolbarButton({.symbol = IconNames::chushimaoxian, .symbolSize = 16, .hoveredColour = Qt::white}, this);
  _bake->setToolTip(QStringLiteral("烘焙：将当前编辑效果合并为新底图"));
  connect(_bake, &QAbstractButton::clicked, this, &OgpOverlayToolbar::bakeRequested);
  _bakeGroup = gapped(_bake, 15, this);
  row->addWidget(_bakeGroup);

  _restore = new OgpToolbarButton(iconLook(OgpGlyph::restore), this);
  _restore->setToolTip(QStringLiteral("还原当前照片所有编辑"));
  connect(_restore, &QAbstractButton::clicked, this, &OgpOverlayToolbar::restoreRequested);
  _restoreGroup = gapped(_restore, 15, this);
  row->addWidget(_restoreGroup);

  _compare = new OgpToolbarButton({.symbol = IconNames::qiehuanyuantu,
                                   .hoveredColour = Qt::white,
                                   .background = QColor(255, 255, 255, qRound(255 * 0.10)),
                                   .hoveredBackground = QColor(255, 255, 255, qRound(255 * 0.15))},
                                  this);
  _compare->setToolTip(QStringLiteral("按住查看原图"));
  connect(_compare, &QAbstractButton::pressed, this, [this] { Q_EMIT compareHoldChanged(true); });
  connect(_compare, &QAbstractButton::released, this, [this] { Q_EMIT compareHoldChanged(false); });
  // This also fires when the pointer leaves without a press, and a release may follow it, so
  // receivers can get false several times in a row or without a preceding true.
  connect(_compare, &OgpToolbarButton::hoverChanged, this, [this](bool hovered) {
    if (!hovered) Q_EMIT compareHoldChanged(false);  // leaving the button ends the hold
  });
  _compareGroup = gapped(_compare, 15, this);
  row->addWidget(_compareGroup);
}

void OgpOverlayToolbar::setState(const OgpOverlayToolbarState& state) {
  // Stored first, because _placeTitle at the end reads the title and the shown buttons from the
  // member.
  _state = state;
  _title->setText(state.title);
  _zoom->setText(ogpZoomLabelText(state.viewScale));
  _faceCount->setText(QStringLiteral("共%1人，").arg(state.faceCount));
  _replacedCount->setText(QStringLiteral("已换%1人").arg(state.replacedCount));
  // Faint white while nobody is replaced, green from the first replacement on.
  setLabelColour(_replacedCount, state.replacedCount == 0 ? QColor(255, 255, 255, qRound(255 * 0.45))
                                                          : QColor(0, 0xE6, 0x4B, qRound(255 * 0.92)));
  _addFaceGap->setVisible(state.addFaceShown);
  _addFace->setVisible(state.addFaceShown);
  _addFace->setActive(state.addFaceActive);
  // While faces are being added the toggle stays visible but can't be clicked.
  _addFace->setEnabled(!state.addingFaces);

  // Undo, redo and the divider come and go together. With only undo possible, redo is still shown
  // but disabled, so the row doesn't shift between the two.
  for (QWidget* history : {static_cast<QWidget*>(_undo), static_cast<QWidget*>(_redo), _historyDivider}) {
    history->setVisible(state.historyShown());
  }
  _undo->setEnabled(state.canUndo);
  _redo->setEnabled(state.canRedo);

  _selectControls->setVisible(state.selectTool);
  // The select controls and the options bar exclude each other. A bar that has been destroyed
  // reads as null from the QPointer and hides the host too.
  _showOptionsBar(state.selectTool ? nullptr : state.optionsBar.data());
  _highlightSwitch->setChecked(state.issueHighlight);
  _faceBoxes->setToolTip(state.showFaceBoxes ? QStringLiteral("隐藏人脸框") : QStringLiteral("显示人脸框"));
  _faceBoxes->setLook({.symbol = OgpGlyph::faceBox,
                       .symbolSize = 18,
                       .colour = state.showFaceBoxes ? QColor(Qt::white) : QColor(255, 255, 255, qRound(255 * 0.45)),
                       .hoveredColour = state.showFaceBoxes ? QColor(Qt::white) : QColor(255, 255, 255, qRound(255 * 0.65)),
                       .outlined = state.showFaceBoxes});

  // The group is hidden rather than the button, or its 15 units of margin would remain.
  _bakeGroup->setVisible(state.bakeShown);
  _bake->setEnabled(!state.baking);
  _restoreGroup->setVisible(state.restoreShown);
  _compareGroup->setVisible(state.compareShown);
  // The room for the title depends on the buttons just shown or hidden, so it is worked out after
  // them.
  _placeTitle();
}

void OgpOverlayToolbar::_showOptionsBar(QWidget* bar) {
  // Only the host is hidden. The bar stays in the scroller, so the same bar can come back without
  // being set again.
  if (!bar) {
    _optionsHost->hide();
    return;
  }
  if (!_optionsScroller) {
    _optionsScroller = new QScrollArea(_optionsHost);
    _optionsScroller->setFrameShape(QFrame::NoFrame);
    _optionsScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _optionsScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _optionsScroller->setStyleSheet(QStringLiteral("background: transparent;"));
    _optionsScroller->setFixedHeight(kHeight);
    _optionsHost->layout()->addWidget(_optionsScroller);
  }
  // Setting a different bar deletes the previous one, so pointers to that one must not be used
  // afterwards. The same bar is only shown and refitted, which also avoids a second filter
  // installation.
  if (_optionsScroller->widget() != bar) {
    _optionsScroller->setWidget(bar);  // the scroller owns the bar from now on, as it did the one before
    bar->installEventFilter(this);
  }
  _optionsHost->show();
  _fitOptionsBar();
}

// The bar shows or hides parts of itself as the tool changes: it keeps the size it asks for, at the band's
// height so that it lines up with the rest, and the scroller makes room for all of it up to a limit, past
// which it scrolls.
void OgpOverlayToolbar::_fitOptionsBar() {
  QWidget* bar = _optionsScroller ? _optionsScroller->widget() : nullptr;
  if (bar == nullptr) return;
  // A bar asking for 600 by 30 is made 600 by 46 while the scroller's minimum width stops at 480,
  // and the part that doesn't fit is scrolled. A bar asking for 300 gets a minimum of 300.
  const QSize wanted = bar->sizeHint();
  bar->resize(wanted.width(), std::max(wanted.height(), kHeight));
  _optionsScroller->setMinimumWidth(std::min(wanted.width(), kOptionsBarMaxWidth));
  // The bar starts scrolled to its end.
  _optionsScroller->horizontalScrollBar()->setValue(_optionsScroller->horizontalScrollBar()->maximum());
}

bool OgpOverlayToolbar::eventFilter(QObject* watched, QEvent* event) {
  // Qt sends LayoutRequest to the bar when its layout needs redoing, for example after a child was
  // shown or hidden. The event is only observed here and still goes on to the bar.
  if (event->type() == QEvent::LayoutRequest && _optionsScroller && watched == _optionsScroller->widget())
    _fitOptionsBar();
  return QWidget::eventFilter(watched, event);
}

void OgpOverlayToolbar::_placeTitle() {
  const double width = ogpToolbarTitleWidth(this->width(), _state);
  // Elided from the stored title, not from the label's text: that may already be cut and could not
  // grow back when the band widens.
  _title->setText(_title->fontMetrics().elidedText(_state.title, Qt::ElideRight, static_cast<int>(width)));
  // In a band 1000 wide with no optional buttons the title gets 512 and starts at 244.
  _title->setGeometry(QRectF((this->width() - width) / 2, 0, width, kHeight).toRect());
  _title->raise();
}

void OgpOverlayToolbar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new width changes both the centre and the point where the text is cut.
  _placeTitle();
}

void OgpOverlayToolbar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgba(kBand));
}

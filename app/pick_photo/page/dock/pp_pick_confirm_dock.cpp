/*
 * Draws the dock and builds its contents from a view. setView compares the new view with the last
 * one and, when it differs and has a pick, _rebuild replaces the whole content widget instead of
 * updating labels; the dock then places itself in its parent. Clicks go out through the action
 * callbacks, and the dock changes only when a later setView brings the result. Painting is
 * separate from the content: paintEvent renders the backdrop widget into an image, blurs it and
 * lays the dark glass over it.
 */
#include "pick_photo/page/dock/pp_pick_confirm_dock.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "pick_photo/page/dock/pp_frosted_backdrop.h"
#include "pick_photo/page/package/pp_drawn_glyph.h"
#include "pick_photo/page/package/pp_package_texts.h"
#include "pick_photo/service/pp_pick_quota.h"

namespace {

constexpr auto kGreen = "#00E64B";
constexpr int kChipPadding = 5;
constexpr int kChipGap = 5;

// The pre style keeps runs of blanks, which countText uses as spacing. The last three values go
// into one arg call, so a percent sign with a digit inside the text is not taken for a
// placeholder.
QString span(const QString& text, int points, const QString& colour, bool bold = false) {
  return QStringLiteral("<span style=\"white-space:pre; font-size:%1pt; color:%2;%3\">%4</span>")
      .arg(points)
      .arg(colour, bold ? QStringLiteral(" font-weight:bold;") : QString(), text.toHtmlEscaped());
}

// With 12 picked of 30 this reads "已选  12 / 30"; the "合计" part follows only for an amount above
// zero.
QString countText(const PpPickDockView& view) {
  const QString dim = QStringLiteral("rgba(255,255,255,128)");
  QString html = span(QStringLiteral("已选  "), 12, dim) + span(QString::number(view.picked), 18, kGreen, true) +
                 span(QStringLiteral(" / ") + QString::number(view.limit), 12, dim);
  if (view.extraCents > 0) html += span(QStringLiteral("      合计 "), 11, dim) + span(ppYuanText(view.extraCents), 12, kGreen);
  return html;
}

QWidget* divider(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setObjectName(QStringLiteral("ppPickDockDivider"));
  line->setFixedSize(1, 20);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,31);"));
  return line;
}

QLabel* plainLabel(const QString& text, int points, const QString& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);  // package names as typed
  label->setStyleSheet(QStringLiteral("color: %1; font-size: %2pt; background: transparent;").arg(colour).arg(points));
  return label;
}

// A small gift box in the accent green.
QIcon giftIcon() {
  return QIcon(ppDrawnGlyph(14, [](QPainter& painter) {
    painter.setPen(QPen(QColor(kGreen), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(2, 5.5, 10, 7), 1.2, 1.2);
    painter.drawLine(QPointF(1.5, 5.5), QPointF(12.5, 5.5));
    painter.drawLine(QPointF(7, 3), QPointF(7, 12.5));
    painter.drawEllipse(QRectF(4, 1.5, 3, 3));
    painter.drawEllipse(QRectF(7, 1.5, 3, 3));
  }));
}

// The chips' row scrolls sideways, also under an ordinary wheel.
class DockChipScroller final : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;

 protected:
  // Uses the axis that moved further, so a plain vertical wheel also moves the row sideways.
  void wheelEvent(QWheelEvent* event) override {
    const QPoint delta = event->angleDelta();
    const int notches = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    QScrollBar* bar = horizontalScrollBar();
    const int before = bar->value();
    // One notch is 120 units, so a notch down (-120) with a single step of 20 moves the row 60 px
    // to the right. Multiplying before dividing keeps small touchpad deltas: 30 units still give
    // 15 px.
    bar->setValue(before - notches * bar->singleStep() * 3 / 120);
    // setValue stops at the ends of the range. An event that moved nothing is left unaccepted, so
    // at either end the wheel can pass on to the parent.
    event->setAccepted(bar->value() != before);
  }
};

}  // namespace

PpPickUpsellChip::PpPickUpsellChip(const PpProjectUpsellPackage& package, std::function<void()> onClick,
                                   QWidget* parent)
    : PpHoverTapWidget(std::move(onClick), parent) {
  setObjectName(QStringLiteral("ppPickUpsellChip"));
  setMaximumWidth(kMaxWidth);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kChipPadding, kChipPadding, kChipPadding, kChipPadding);
  row->setSpacing(kChipGap);
  // The price is built before the name, although it stands after it in the row, because its width
  // decides how much room the name gets.
  auto* price = plainLabel(ppYuanText(package.priceCents), 11, QString::fromLatin1(kGreen), this);
  price->setObjectName(QStringLiteral("ppPickUpsellChipPrice"));
  auto* name = plainLabel(QString(), 11, QStringLiteral("rgba(255,255,255,230)"), this);
  name->setObjectName(QStringLiteral("ppPickUpsellChipName"));
  // The tooltip keeps the full name when the label shows a shortened one.
  name->setToolTip(package.name);
  // A price 40 px wide leaves 150 - 10 - 5 - 40 = 95 px for the name; a very wide price would make
  // this negative, hence the floor of 0 below.
  const int nameRoom = kMaxWidth - 2 * kChipPadding - kChipGap - price->sizeHint().width();
  name->setText(name->fontMetrics().elidedText(package.name, Qt::ElideRight, std::max(nameRoom, 0)));
  row->addWidget(name);
  row->addWidget(price);
}

void PpPickUpsellChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
  painter.setBrush(QColor(255, 255, 255, hovered() ? 36 : 15));
  // The half pixel inset puts the 1 px outline wholly inside the widget, where it is not clipped.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

PpPickConfirmDock::PpPickConfirmDock(PpPickDockActions actions, QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)) {
  setObjectName(QStringLiteral("ppPickConfirmDock"));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  hide();
}

void PpPickConfirmDock::setView(const PpPickDockView& view) {
  // The first view passes even if it equals the default _view. After a view without picks the old
  // content stays in the hidden dock, and the next view with a pick differs, so it is rebuilt
  // before use.
  if (_built && view == _view) return;
  _view = view;
  _built = true;
  setVisible(view.picked > 0);
  if (view.picked > 0) _rebuild();
}

QRect PpPickConfirmDock::placeIn(const QRect& area) const {
  // An area 1000 px wide gives 800 at left 100; one 700 px wide gives 660, leaving 20 px on each
  // side.
  const int width = std::min(kMaxWidth, area.width() - 2 * 20);
  const int height = std::clamp(sizeHint().height(), kMinHeight, kMaxHeight);
  // QRect's bottom() is the last row inside the area, hence the + 1: in an area from 0 with height
  // 600, a 60 px dock starts at 504 and ends 36 px above the edge.
  return QRect(area.left() + (area.width() - width) / 2, area.bottom() + 1 - kBottomGap - height, width, height);
}

void PpPickConfirmDock::_rebuild() {
  // The old content may be handling the click that brought this view: it goes once that click is done.
  if (_content) {
    // A layout ignores hidden widgets, so the old content no longer counts in sizeHint while it
    // waits for deletion.
    _content->hide();
    _content->deleteLater();
  }
  _content = new QWidget(this);
  auto* row = new QHBoxLayout(_content);
  row->setContentsMargins(15, 0, 15, 0);
  row->setSpacing(0);

  auto* count = new QLabel(countText(_view), _content);
  count->setObjectName(QStringLiteral("ppPickDockCount"));
  count->setTextFormat(Qt::RichText);
  count->setStyleSheet(QStringLiteral("background: transparent;"));
  row->addWidget(count);

  if (!_view.chosenPackages.empty()) {
    row->addSpacing(10);
    row->addSpacing(10);
    row->addWidget(divider(_content));
    row->addSpacing(10);
    row->addSpacing(10);
    // Made without a parent; the scroller takes ownership in setWidget, as the row does for the
    // chips through its own widget.
    auto* chips = new QWidget;
    chips->setAttribute(Qt::WA_TranslucentBackground);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(kChipGap);
    for (const auto& package : _view.chosenPackages) {
      // The callback outlives the loop, and package refers into _view, which the next setView
      // overwrites, so only the id is captured.
      const std::int64_t id = package.id;
      chipRow->addWidget(new PpPickUpsellChip(package, [this, id] {
        if (_actions.openChooser) _actions.openChooser(id);
      }));
    }
    chipRow->addStretch(1);
    auto* scroller = new DockChipScroller(_content);
    scroller->setObjectName(QStringLiteral("ppPickDockChips"));
    scroller->setFrameShape(QFrame::NoFrame);
    // A hidden scroll bar still keeps its range and value, and DockChipScroller moves the row
    // through it.
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(true);
    scroller->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroller->setWidget(chips);
    // Nothing scrolls vertically, so the scroller takes exactly the height the chips ask for.
    scroller->setFixedHeight(chips->sizeHint().height());
    row->addWidget(scroller, 1);
  } else {
    // Takes the free width that the scroller would fill, keeping the actions at the right edge.
    row->addStretch(1);
  }
  row->addSpacing(10);
  row->addWidget(divider(_content));
  row->addSpacing(10);
  row->addWidget(_buildActions(_content));

  layout()->addWidget(_content);
  // Shown before the dock is placed: the layout counts a hidden widget as empty, so placeIn would
  // measure a height without the new content.
  _content->show();
  if (parentWidget()) setGeometry(placeIn(parentWidget()->rect()));
}

QWidget* PpPickConfirmDock::_buildActions(QWidget* parent) {
  auto* actions = new QWidget(parent);
  actions->setAttribute(Qt::WA_TranslucentBackground);
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, 0, 0);
  // A confirmed pick offers only "撤销"; the chooser and confirm buttons below are not built at all.
  if (_view.confirmed()) {
    row->setSpacing(6);
    row->addWidget(plainLabel(QStringLiteral("已确认"), 11, QStringLiteral("rgba(255,255,255,128)"), actions));
    auto* revoke = new QPushButton(QStringLiteral("撤销"), actions);
    revoke->setObjectName(QStringLiteral("ppPickDockRevoke"));
    revoke->setCursor(Qt::PointingHandCursor);
    revoke->setFixedHeight(26);
    revoke->setStyleSheet(QStringLiteral(
        "QPushButton { font-size: 11pt; color: white; background: rgba(255,255,255,26); border: 1px solid "
        "rgba(255,255,255,40); border-radius: 6px; padding: 0 12px; } QPushButton:hover { background: "
        "rgba(255,255,255,46); }"));
    connect(revoke, &QPushButton::clicked, this, [this] {
      // Calling an empty std::function throws, so an action the page left unset is checked for and
      // does nothing.
      if (_actions.revoke) _actions.revoke();
    });
    row->addWidget(revoke);
    return actions;
  }
  row->setSpacing(10);
  if (_view.optionalPackagesExist) {
    auto* offers = new QPushButton(giftIcon(), QStringLiteral("优惠套餐"), actions);
    offers->setObjectName(QStringLiteral("ppPickDockOffers"));
    offers->setCursor(Qt::PointingHandCursor);
    offers->setFixedHeight(28);
    offers->setFlat(true);
    offers->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 12pt; border: none; background: "
                                         "transparent; padding: 0 4px; }")
                              .arg(QString::fromLatin1(kGreen)));
    connect(offers, &QPushButton::clicked, this, [this] {
      // No id here, so the chooser opens without a package to scroll to, unlike a click on a chip.
      if (_actions.openChooser) _actions.openChooser(std::nullopt);
    });
    row->addWidget(offers);
  }
  auto* confirm = new QPushButton(QStringLiteral("选好了"), actions);
  confirm->setObjectName(QStringLiteral("ppPickDockConfirm"));
  confirm->setCursor(Qt::PointingHandCursor);
  confirm->setFixedSize(100, 30);
  // A blocked view keeps the button visible but unclickable.
  confirm->setEnabled(!_view.blocked);
  confirm->setStyleSheet(QStringLiteral(
      "QPushButton { font-size: 14pt; font-weight: bold; color: black; background: %1; border: none; "
      "border-radius: 6px; } QPushButton:disabled { background: rgba(255,255,255,40); color: rgba(255,255,255,90); }")
                             .arg(QString::fromLatin1(kGreen)));
  connect(confirm, &QPushButton::clicked, this, [this] {
    if (_actions.confirm) _actions.confirm();
  });
  row->addWidget(confirm);
  return actions;
}

void PpPickConfirmDock::setBackdrop(QWidget* beneath) {
  // Held as a QPointer, so a backdrop widget destroyed before the dock reads as null and the plain
  // glass is painted.
  _beneath = beneath;
  update();
}

void PpPickConfirmDock::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath glass;
  glass.addRoundedRect(box, 10, 10);
  if (_beneath && _beneath->isVisible() && parentWidget()) {
    // What lies under the dock, from the widget beneath (not one of the dock's own ancestors' other layers).
    QImage shot(size(), QImage::Format_ARGB32_Premultiplied);
    // An opaque base for the places where the widget beneath draws nothing; its window background
    // is not rendered either.
    shot.fill(QColor(0x10, 0x10, 0x12));
    // pos() is in the parent's coordinates, and mapFrom needs that parent to be an ancestor of the
    // backdrop. With the dock at (100, 504) and the backdrop at (0, 40), the origin is (100, 464).
    // The backdrop must not contain the dock, or render would draw the dock into its own
    // background.
    const QPoint origin = _beneath->mapFrom(parentWidget(), pos());
    _beneath->render(&shot, QPoint(), QRegion(QRect(origin, size())), QWidget::DrawChildren);
    painter.save();
    // The blurred image is rectangular; the clip keeps it inside the rounded corners and is lifted
    // again before the rings.
    painter.setClipPath(glass);
    painter.drawImage(QPoint(0, 0), ppFrostedBackdrop(shot, kBlurSigma));
    painter.restore();
  }
  // A soft shadow just inside the edge, then the dark translucent glass with its faint white border.
  for (int ring = 3; ring >= 1; --ring) {
    painter.setPen(QPen(QColor(0, 0, 0, 22 * ring), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(ring, ring, -ring, -ring), 10, 10);
  }
  painter.setPen(QPen(QColor(255, 255, 255, 31), 1));
  // With a backdrop the fill is thinner, letting the blur show through; without one it is denser.
  painter.setBrush(QColor(28, 28, 32, _beneath ? 168 : 214));
  painter.drawPath(glass);
}

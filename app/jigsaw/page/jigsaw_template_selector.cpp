/*
 * Builds a scrollable list of template buttons from the presets and swaps in a whole new content
 * widget whenever something shown may have changed. Controller changes, resizes and newly loaded
 * art go through scheduleRebuild, which queues a single rebuild; only the constructor calls
 * rebuild directly. While rebuilding, each SVG template asks requestArt for its picture, and
 * loadArt downloads and rasterizes it, stores it in _art by URL and queues another rebuild that
 * shows it. _requested keeps these repeated rebuilds from downloading the same URL again.
 */
#include "jigsaw/page/jigsaw_template_selector.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QScrollBar>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/data/template_presets.h"
#include "jigsaw/page/jigsaw_preview_paint.h"
#include "jigsaw/page/jigsaw_template_thumbnail.h"
#include "jigsaw/service/jigsaw_svg_rasterizer.h"

namespace {

// A button holds copies of its template and art and a fixed selected flag, so a new selection
// shows only through new buttons from rebuild. Hover is the one state it changes itself.
class TemplateButton : public QWidget {
 public:
  TemplateButton(JigsawTemplate shown, bool selected, std::optional<QImage> art, std::function<void()> onClick,
                 QWidget* parent)
      : QWidget(parent), _template(std::move(shown)), _selected(selected), _art(std::move(art)),
        _onClick(std::move(onClick)) {
    setObjectName(_template.id);
    setFixedSize(JigsawTemplateSelector::kButtonSide, JigsawTemplateSelector::kButtonSide);
    setCursor(Qt::PointingHandCursor);
    setToolTip(_template.name);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 2-pixel frame pen is centred on this path, so an inset of 1 keeps it wholly inside the
    // widget. For a side of 52 the box runs from 1 to 51 and the thumbnail area from 3 to 49,
    // leaving 46 pixels for the picture.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(0xFF272729));
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
    const QRectF inside = box.adjusted(2, 2, -2, -2);
    if (const GridLayout* grid = _template.grid()) paintJigsawGridThumbnail(painter, *grid, inside);
    else paintJigsawSvgThumbnail(painter, _art, inside);
    // Selection wins over hover, and a button with neither still draws its frame, in a transparent
    // colour.
    const QColor frame = _selected ? kJigsawAccent : _hovered ? QColor(255, 255, 255, 77) : QColor(Qt::transparent);
    painter.setPen(QPen(frame, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, 4, 4);
  }
  void enterEvent(QEnterEvent*) override {
    _hovered = true;
    update();
  }
  void leaveEvent(QEvent*) override {
    _hovered = false;
    update();
  }
  // Acts on release and only if the pointer is still over the button, so dragging off it cancels
  // the click.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (rect().contains(event->position().toPoint()) && _onClick) _onClick();
  }
  // The empty override leaves the press accepted; QWidget's own handler would ignore it, and the
  // release would then go to a parent instead of this button.
  void mousePressEvent(QMouseEvent*) override {}

 private:
  JigsawTemplate _template;
  bool _selected;
  std::optional<QImage> _art;
  std::function<void()> _onClick;
  bool _hovered = false;
};

QLabel* heading(int count, QWidget* parent) {
  auto* label = new QLabel(QStringLiteral("%1张").arg(count), parent);
  QFont font = label->font();
  font.setPixelSize(12);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,128); padding-left: 10px;"));
  return label;
}

}  // namespace

JigsawTemplateSelector::JigsawTemplateSelector(JigsawToolController& controller, JigsawSvgTextFetch fetchSvg,
                                               QWidget* parent)
    : QScrollArea(parent), _controller(controller), _fetchSvg(std::move(fetchSvg)) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(&controller, &JigsawToolController::changed, this, &JigsawTemplateSelector::scheduleRebuild);
  rebuild();
}

JigsawTemplateSelector::~JigsawTemplateSelector() = default;

// Returns nullopt while the art is loading and after a failed load alike; the thumbnail painter
// then draws its placeholder.
std::optional<QImage> JigsawTemplateSelector::svgArt(const QString& url) const {
  const auto found = _art.constFind(url);
  return found == _art.constEnd() ? std::nullopt : std::optional(*found);
}

void JigsawTemplateSelector::scheduleRebuild() {
  // Later, once: a click's own button must outlive the handler that selects its template.
  if (_rebuildQueued) return;
  // Stays set until rebuild starts, so several changes before the next pass of the event loop cost
  // one rebuild. The queued call has this widget as its context and is dropped if the widget dies
  // first.
  _rebuildQueued = true;
  QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void JigsawTemplateSelector::rebuild() {
  _rebuildQueued = false;
  // Read before the content is swapped, because QScrollArea sets its bars back to zero when it
  // takes a new widget.
  const int scrolled = verticalScrollBar()->value();
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("jigsawTemplateList"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 10, 0, 10);
  column->setSpacing(15);
  const std::optional<JigsawTemplate>& selected = _controller.state().selectedTemplate;
  // Buttons flow left to right and wrap at the list's width.
  const int columns = std::max(1, (viewport()->width() - 20 + 6) / (kButtonSide + 6));
  for (int count : TemplatePresets::getAvailablePhotoCounts()) {
    const QList<JigsawTemplate> templates = TemplatePresets::getTemplatesByCount(count);
    if (templates.isEmpty()) continue;
    auto* group = new QWidget(content);
    group->setObjectName(QStringLiteral("group%1").arg(count));
    auto* groupColumn = new QVBoxLayout(group);
    groupColumn->setContentsMargins(0, 0, 0, 0);
    groupColumn->setSpacing(8);
    groupColumn->addWidget(heading(count, group));
    auto* buttons = new QWidget(group);
    auto* flow = new QGridLayout(buttons);
    flow->setContentsMargins(10, 0, 10, 0);
    flow->setSpacing(6);
    flow->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    int placed = 0;
    for (const JigsawTemplate& t : templates) {
      if (const SvgLayout* svg = t.svg()) requestArt(svg->url);
      const bool isSelected = selected && selected->id == t.id;
      // Row and column come from the running index. A viewport 300 wide gives (300 - 20 + 6) / 58
      // = 4 columns, so the sixth button, index 5, lands in row 1, column 1. The click handler
      // captures its own copy of the template, as the loop's list is gone by then.
      flow->addWidget(new TemplateButton(t, isSelected, t.svg() ? svgArt(t.svg()->url) : std::nullopt,
                                         [this, t] { _controller.selectTemplate(t); }, buttons),
                      placed / columns, placed % columns);
      ++placed;
    }
    groupColumn->addWidget(buttons);
    column->addWidget(group);
  }
  column->addStretch(1);
  // The scroll area deletes the previous content here, together with its buttons.
  setWidget(content);
  verticalScrollBar()->setValue(scrolled);
}

void JigsawTemplateSelector::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // The number of columns depends on the viewport's width, so a new size needs a new layout.
  scheduleRebuild();
}

void JigsawTemplateSelector::requestArt(const QString& url) {
  if (!_fetchSvg || _requested.contains(url)) return;
  // Marked before the load starts and not unmarked on failure, so a URL is fetched at most once in
  // this widget's life.
  _requested.insert(url);
  _loads.keep(loadArt(url));
}

// Takes the URL by value, since the coroutine outlives the caller's reference. A failed download,
// an unusable size or a failed rasterization ends it quietly and leaves the placeholder.
QCoro::Task<> JigsawTemplateSelector::loadArt(QString url) {
  const QPointer<JigsawTemplateSelector> alive(this);
  const auto text = co_await _fetchSvg(url);
  if (!alive || !text) co_return;
  const auto size = jigsawSvgIntrinsicSize(*text);
  if (!size || size->isEmpty()) co_return;
  // Scales the longer side to twice the button's side, for a sharp picture on dense screens. Art
  // of 208 x 104 gets k = 0.5 and becomes 104 x 52; the lower bound of 1 keeps a very thin picture
  // from rounding to a zero side.
  const double k = kButtonSide * 2 / std::max(size->width(), size->height());
  const auto art = rasterizeJigsawSvg(*text, std::max(1, int(size->width() * k)), std::max(1, int(size->height() * k)));
  if (!art) co_return;
  _art.insert(url, *art);
  scheduleRebuild();
}

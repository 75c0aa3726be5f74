/*
 * Draws the template tiles by hand and answers the mouse on them. Painting, hovering and clicking
 * all take their places from tileRect(), which reads the controller's current list, so what is
 * seen and what is hit stay the same. The controller holds the templates and the selection; the
 * panel itself keeps the hovered tile and repaints whenever the controller reports a change. A
 * left press imports or selects at once, while a right release opens a menu whose entries start
 * the coroutines rename() and confirmDelete(). These and the import are handed to _work, since the
 * event handlers return before they end.
 */
#include "jigsaw/page/jigsaw_psd_template_panel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/page/jigsaw_preview_paint.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/view_util_dialogs.h"

namespace {

// Used between the two columns and between the rows alike.
constexpr double kTileGap = 8;
constexpr double kPanelPadding = 10;
// Taken from the bottom of the square card, so the preview area is this much lower than it is
// wide.
constexpr double kNameBarHeight = 26;
const QSizeF kImportBox(200, 80);

// The stroke grows with the sign but stays at least 1.5 wide: size 28 gives 2.8, size 10 still
// 1.5. Saving and restoring keeps the pen from leaking into what the caller draws next.
void paintPlus(QPainter& painter, QPointF centre, double size, QColor colour) {
  painter.save();
  painter.setPen(QPen(colour, std::max(1.5, size / 10), Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(centre - QPointF(size / 2, 0), centre + QPointF(size / 2, 0));
  painter.drawLine(centre - QPointF(0, size / 2), centre + QPointF(0, size / 2));
  painter.restore();
}

QColor white(double alpha) {
  QColor colour(Qt::white);
  colour.setAlphaF(alpha);
  return colour;
}

// The rename dialog's body: the name field and its two actions.
class JigsawRenameBody : public QWidget {
 public:
  // Either button ends the dialog through DialogRoute::finishOf(): cancel passes no value, confirm
  // passes the text just as typed. Trimming and comparing with the old name are left to rename().
  explicit JigsawRenameBody(const QString& name) {
    setStyleSheet(QStringLiteral("background: #2B2B2E; color: white;"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    auto* title = new QLabel(QStringLiteral("重命名模板"), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 500;"));
    column->addWidget(title);
    column->addSpacing(5);
    column->addWidget(new QLabel(QStringLiteral("名称"), this));
    field = new QLineEdit(name, this);
    field->setFixedHeight(40);
    field->setPlaceholderText(QStringLiteral("输入模板显示名称"));
    column->addWidget(field);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    confirm = new QPushButton(QStringLiteral("确定"), this);
    for (QPushButton* button : {cancel, confirm}) button->setFixedHeight(40);
    confirm->setStyleSheet(QStringLiteral("background: #00E64B; color: #111; border-radius: 4px; padding: 0 16px;"));
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    column->addLayout(actions);
    setFixedWidth(368);
    connect(cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
    connect(confirm, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this, field->text()); });
    field->setFocus();
  }

  QLineEdit* field = nullptr;
  QPushButton* confirm = nullptr;
};

// The caller owns the body until rename() moves it into the dialog.
std::unique_ptr<QWidget> renameBody(const QString& name) { return std::make_unique<JigsawRenameBody>(name); }

}  // namespace

JigsawPsdTemplatePanel::JigsawPsdTemplatePanel(JigsawToolController& controller, QWidget* parent)
    : QWidget(parent), _controller(controller), _flyouts(std::make_unique<AppFlyoutController>()) {
  // Without tracking, move events would come only while a button is held, and hovering would show
  // nothing.
  setMouseTracking(true);
  connect(&controller, &JigsawToolController::changed, this, qOverload<>(&QWidget::update));
}

JigsawPsdTemplatePanel::~JigsawPsdTemplatePanel() = default;

// With templates there is one tile more than the list has entries, so tile == size() is still
// valid. At a width of 300 the side is (300 - 20 - 8) / 2 = 136, and tile 3 stands in column 1,
// row 1, at (154, 154). Other numbers give an empty rectangle, which contains no point.
QRectF JigsawPsdTemplatePanel::tileRect(int tile) const {
  if (_controller.state().psdTemplates.isEmpty()) {
    if (tile != 0) return {};
    // Centred across, and raised by 10 to leave room for the caption below: in a 300 by 400 panel
    // the box starts at (50, 150).
    return QRectF(QPointF((width() - kImportBox.width()) / 2, height() / 2.0 - kImportBox.height() / 2 - 10), kImportBox);
  }
  if (tile < 0 || tile > _controller.state().psdTemplates.size()) return {};
  const double side = (width() - 2 * kPanelPadding - kTileGap) / 2;
  return QRectF(kPanelPadding + (tile % 2) * (side + kTileGap), kPanelPadding + (tile / 2) * (side + kTileGap), side, side);
}

std::optional<int> JigsawPsdTemplatePanel::tileAt(QPointF point) const {
  // The bound is inclusive because of the import tile; with an empty list the loop tests just the
  // import box. A point in a gap or in the padding hits nothing.
  for (int tile = 0; tile <= _controller.state().psdTemplates.size(); ++tile)
    if (tileRect(tile).contains(point)) return tile;
  return std::nullopt;
}

void JigsawPsdTemplatePanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QList<PsdTemplateMeta>& metas = _controller.state().psdTemplates;
  if (metas.isEmpty()) return paintEmpty(painter);
  paintImportTile(painter, tileRect(0));
  // Cards start at tile 1, hence the shift by one into the list.
  for (int k = 1; k <= metas.size(); ++k) paintCard(painter, tileRect(k), metas[k - 1]);
}

void JigsawPsdTemplatePanel::paintEmpty(QPainter& painter) const {
  const QRectF box = tileRect(0);
  const bool hovered = _hovered == 0;
  painter.setBrush(white(hovered ? 0.08 : 0.04));
  QPen dashed(white(hovered ? 0.6 : 0.35), 1.5);
  // Qt counts dashes in pen widths, so dividing by the width of 1.5 gives dashes of 5 and gaps of
  // 3 pixels.
  dashed.setDashPattern({5 / 1.5, 3 / 1.5});
  painter.setPen(dashed);
  painter.drawRoundedRect(box, 8, 8);
  paintPlus(painter, box.center(), 28, white(hovered ? 0.9 : 0.6));
  QFont font = painter.font();
  font.setPixelSize(12);
  painter.setFont(font);
  painter.setPen(white(0.5));
  painter.drawText(QRectF(0, box.bottom() + 10, width(), 20), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("点击导入psd模板"));
}

void JigsawPsdTemplatePanel::paintImportTile(QPainter& painter, const QRectF& box) const {
  painter.setPen(QPen(QColor::fromRgba(_hovered == 0 ? 0xFF6A6A70 : 0xFF3C3C40), 1));
  painter.setBrush(white(0.04));
  painter.drawRoundedRect(box, 8, 8);
  paintPlus(painter, box.center() - QPointF(0, 13), 18, Qt::white);
  QFont font = painter.font();
  font.setPixelSize(12);
  painter.setFont(font);
  painter.setPen(white(0.5));
  painter.drawText(QRectF(box.left(), box.center().y() + 4, box.width(), 20), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("导入模板"));
}

void JigsawPsdTemplatePanel::paintCard(QPainter& painter, const QRectF& box, const PsdTemplateMeta& meta) const {
  const JigsawToolState& state = _controller.state();
  // The selection may be a template of another kind, so the ids are compared with the prefix
  // "psd_": meta id "7" matches the selected id "psd_7".
  const bool selected = state.selectedTemplate && state.selectedTemplate->id == QStringLiteral("psd_") + meta.id;
  // Tile number of this card, needed to compare with _hovered; the one added stands for the import
  // tile.
  const int tile = int(state.psdTemplates.indexOf(meta)) + 1;
  painter.save();
  QPainterPath inside;
  inside.addRoundedRect(box.adjusted(1, 1, -1, -1), 6, 6);
  painter.fillPath(inside, QColor::fromRgba(0xFF2B2B2E));
  // The clip rounds the corners of the preview and cuts off what the cover fit pushes past the
  // sides of the card.
  painter.setClipPath(inside);
  const QRectF art(box.left(), box.top(), box.width(), box.height() - kNameBarHeight);
  const QImage preview = QFileInfo::exists(meta.previewPath) ? QImage(meta.previewPath) : QImage();
  if (preview.isNull()) {
    painter.fillRect(art, white(0.06));
    paintPlus(painter, art.center(), 16, white(0.3));
  } else {
    // Cover: the preview fills the area above the name, cropped.
    const double k = std::max(art.width() / preview.width(), art.height() / preview.height());
    // The larger of the two ratios fills both directions. For an area of 136 by 110 and a preview
    // of 400 by 200, k is max(0.34, 0.55) = 0.55, so 220 by 110 is drawn and 42 is lost on either
    // side.
    const QSizeF drawn(preview.width() * k, preview.height() * k);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(art.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), preview);
  }
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  painter.setPen(Qt::white);
  const QRectF name(box.left() + 8, art.bottom(), box.width() - 16, kNameBarHeight);
  painter.drawText(name, Qt::AlignVCenter | Qt::AlignLeft,
                   painter.fontMetrics().elidedText(meta.name, Qt::ElideRight, int(name.width())));
  // The clip must be gone before the border is drawn, as it lies inside the card's edge and would
  // cut the outline away.
  painter.restore();
  // Selection wins over hovering, so a selected card keeps its accent under the mouse.
  const QColor border = selected ? kJigsawAccent : QColor::fromRgba(_hovered == tile ? 0xFF6A6A70 : 0xFF3C3C40);
  painter.setPen(QPen(border, selected ? 2 : 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void JigsawPsdTemplatePanel::mouseMoveEvent(QMouseEvent* event) {
  const std::optional<int> over = tileAt(event->position());
  setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // Repaints only when the mouse passes to another tile, not on each pixel of movement.
  if (over == _hovered) return;
  _hovered = over;
  update();
}

void JigsawPsdTemplatePanel::leaveEvent(QEvent*) {
  // No move event follows once the mouse is outside, so the last tile would otherwise stay
  // highlighted.
  _hovered.reset();
  update();
}

void JigsawPsdTemplatePanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const std::optional<int> tile = tileAt(event->position());
  if (!tile) return;
  // The import runs on after this handler returns; _work keeps its task.
  if (*tile == 0) return _work.keep(_controller.importPsdTemplate());
  _controller.selectTemplate(jigsawTemplateFromPsdMeta(_controller.state().psdTemplates[*tile - 1]));
}

// The menu belongs to templates only: a right click on tile 0 or between tiles does nothing.
void JigsawPsdTemplatePanel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) return;
  const std::optional<int> tile = tileAt(event->position());
  if (tile && *tile > 0) showContextMenu(event->globalPosition().toPoint(), _controller.state().psdTemplates[*tile - 1]);
}

void JigsawPsdTemplatePanel::showContextMenu(QPoint globalPos, const PsdTemplateMeta& meta) {
  // The entries run later, when the panel may be gone and the list may have changed. They
  // therefore hold a guarded pointer and their own copy of the template instead of a reference
  // into the controller's state.
  const QPointer<JigsawPsdTemplatePanel> alive(this);
  std::vector<MenuEntry> entries;
  entries.push_back(MenuItem{QStringLiteral("重命名"), {}, {}, false, [alive, meta] {
                               if (alive) alive->_work.keep(alive->rename(meta));
                             }});
  entries.push_back(MenuItem{QStringLiteral("删除"), {}, {}, false, [alive, meta] {
                               if (alive) alive->_work.keep(alive->confirmDelete(meta));
                             }});
  _flyouts->showMenu(this, globalPos, entries, FlyoutOptions{QColor(0, 0, 0, 26), true});
}

// The template is taken by value because the coroutine outlives the caller's reference while the
// dialog is open. After the wait only the guarded controller and this copy are used, not the
// panel.
QCoro::Task<> JigsawPsdTemplatePanel::confirmDelete(PsdTemplateMeta meta) {
  const QPointer<JigsawToolController> controller(&_controller);
  ConfirmDialogOptions options;
  options.content = QStringLiteral("将删除「%1」及其相关文件，此操作不可恢复。").arg(meta.name);
  const bool confirmed = co_await ViewUtilDialogs::askConfirmation(this, QStringLiteral("删除模板？"), std::move(options));
  if (confirmed && controller) co_await controller->deletePsdTemplate(meta.id);
}

QCoro::Task<> JigsawPsdTemplatePanel::rename(PsdTemplateMeta meta) {
  const QPointer<JigsawToolController> controller(&_controller);
  std::unique_ptr<QWidget> body = renameBody(meta.name);
  const DialogResult answer = co_await showMyDialog(this, std::move(body));
  // Both can fail after the wait: the controller may have been destroyed, or the dialog may have
  // ended without an answer.
  if (!controller || !answer) co_return;
  // Trimming comes before the comparison, so "  Album " for a template named "Album" counts as
  // unchanged.
  const QString trimmed = answer->toString().trimmed();
  // An empty or unchanged name closes the dialog without change.
  if (!trimmed.isEmpty() && trimmed != meta.name) co_await controller->renamePsdTemplate(meta.id, trimmed);
}

/*
 * Lays out the detail page's top bar and draws its close button. The bar holds no project logic:
 * setState pushes the name and the counts in, and clicks leave as three signals. The full name is
 * kept apart from the label's text, so each state change or resize can shorten it anew for the
 * current width.
 */
#include "optimal_group_photo/page/detail/ogp_detail_top_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "optimal_group_photo/page/actions/ogp_detail_action_texts.h"
#include "page/component/common/app_style.h"
#include "page/component/window/my_move_window.h"

namespace {

constexpr int kButtonHeight = 28;
constexpr int kExportWidth = 72;

QFont pixelFont(int pixelSize, QFont::Weight weight = QFont::Normal) {
  QFont font;
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

// The style name becomes the object name, which a Qt style sheet can match with an id selector.
QPushButton* actionButton(const QString& text, const char* styleName, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(styleName));
  // The app's button style sets a larger text; the bar's buttons are smaller.
  button->setStyleSheet(QStringLiteral("font-size: 12px; padding: 0 12px;"));
  button->setFixedHeight(kButtonHeight);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

OgpDetailCloseButton::OgpDetailCloseButton(QWidget* parent) : OgpHoverButton(parent) {
  setFixedSize(kSide, kSide);
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("关闭"));
  // The glyph's opacity depends on hovering, so each change must trigger a repaint. qOverload<>
  // picks the update() without arguments.
  connect(this, &OgpHoverButton::hoverChanged, this, qOverload<>(&QWidget::update));
}

void OgpDetailCloseButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor colour(Qt::white);
  colour.setAlphaF(glyphOpacity());
  painter.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap));
  const QRectF glyph(QPointF(0, 0), QSizeF(kGlyphSize, kGlyphSize));
  // For the 40 × 40 button the integer centre is (19, 19) and the glyph's own centre is (5.5,
  // 5.5), so the cross runs from 13.5 to 24.5 on both axes.
  const QRectF placed = glyph.translated(rect().center() - glyph.center());
  painter.drawLine(placed.topLeft(), placed.bottomRight());
  painter.drawLine(placed.topRight(), placed.bottomLeft());
}

OgpDetailTopBar::OgpDetailTopBar(WindowChrome chrome, QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 0, 4, 0);
  row->setSpacing(0);

  _name = new QLabel(this);
  _name->setFont(pixelFont(16, QFont::DemiBold));
  _name->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  // An explicit minimum replaces the one the label derives from its text, so a long name does not
  // stop the bar from getting narrower.
  _name->setMinimumWidth(40);
  _name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  row->addWidget(_name);

  auto* drag = new MyMoveWindow(chrome, true, this);
  drag->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The drag strip has the row's only stretch factor, so it takes up the spare width and pushes
  // the count and buttons to the right edge.
  row->addWidget(drag, 1);

  _edited = new QLabel(this);
  _edited->setFont(pixelFont(12));
  _edited->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 128); background: transparent;"));
  row->addWidget(_edited);
  row->addSpacing(12);

  _oneClick = actionButton(QStringLiteral("一键合成最佳"), app_style_names::kPlainButton, this);
  connect(_oneClick, &QPushButton::clicked, this, &OgpDetailTopBar::oneClickRequested);
  row->addWidget(_oneClick);
  row->addSpacing(8);

  _export = actionButton(QStringLiteral("导出"), app_style_names::kFilledButton, this);
  _export->setFixedWidth(kExportWidth);
  connect(_export, &QPushButton::clicked, this, &OgpDetailTopBar::exportRequested);
  row->addWidget(_export);
  row->addSpacing(8);

  _close = new OgpDetailCloseButton(this);
  connect(_close, &QAbstractButton::clicked, this, &OgpDetailTopBar::closeRequested);
  row->addWidget(_close);
}

void OgpDetailTopBar::setState(const OgpDetailTopBarState& state) {
  _fullName = state.projectName;
  _name->setToolTip(_fullName);
  _elideName();
  const QString edited = ogpEditedCountText(state.editedCount, state.photoCount);
  _edited->setText(edited);
  // An empty count text hides the label, so it takes no width in the row.
  _edited->setVisible(!edited.isEmpty());
  // Both actions need at least one photo.
  const bool hasPhotos = state.photoCount > 0;
  _oneClick->setEnabled(hasPhotos);
  _export->setEnabled(hasPhotos);
}

void OgpDetailTopBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The room for the name follows the bar's width, so the text is cut again from the full name and
  // can grow back when the bar widens.
  _elideName();
}

void OgpDetailTopBar::_elideName() {
  // The name gives way to the actions: it takes at most the room the bar leaves beside them.
  const int room = std::max(40, width() / 2);
  _name->setText(_name->fontMetrics().elidedText(_fullName, Qt::ElideRight, room));
}

/*
 * Lays out the title row: project name, draggable area, edited count, export button and close
 * cell. Clicks on the two buttons are passed on as the signals exportRequested and closeRequested,
 * so the owner decides what happens. After construction, setState() alone changes what the bar
 * shows.
 */
#include "portrait_retouch/page/pr_page_title_bar.h"

#include <QHBoxLayout>
#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "page/component/common/app_style.h"
#include "page/component/window/my_move_window.h"

namespace {

constexpr int kExportSpace = 20;
constexpr int kCloseCell = 40;
constexpr double kCloseGlyph = 11;

// A 40 × 40 cell with a close glyph, white at half strength and fully white under the pointer.
class CloseButton final : public QAbstractButton {
 public:
  explicit CloseButton(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(kCloseCell, kCloseCell);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("关闭"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, underMouse() ? 255 : 128), 1.5, Qt::SolidLine, Qt::RoundCap));
    // Centres an 11 px box in the 40 px cell, from 14.5 to 25.5 on both axes; the two diagonals
    // form the cross.
    const QRectF glyph(QRectF(rect()).center() - QPointF(kCloseGlyph / 2, kCloseGlyph / 2), QSizeF(kCloseGlyph, kCloseGlyph));
    painter.drawLine(glyph.topLeft(), glyph.bottomRight());
    painter.drawLine(glyph.topRight(), glyph.bottomLeft());
  }
  // The colour is chosen during painting from underMouse(), so entering and leaving must each ask
  // for a repaint.
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }
};

}  // namespace

PrPageTitleBar::PrPageTitleBar(const QString& projectName, WindowChrome chrome, QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(15, 0, 0, 0);
  row->setSpacing(0);
  auto* name = new QLabel(projectName, this);
  name->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: bold; letter-spacing: 1px;"));
  row->addWidget(name);
  auto* drag = new MyMoveWindow(std::move(chrome), true, this);
  drag->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The only stretching item: it takes all spare width and pushes the count and buttons to the
  // right.
  row->addWidget(drag, 1);
  _edited = new QLabel(this);
  _edited->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 128); font-size: 12px;"));
  row->addWidget(_edited);
  row->addSpacing(10);
  _export = new QPushButton(QStringLiteral("导出"), this);
  _export->setObjectName(QString::fromLatin1(app_style_names::kFilledButton));
  _export->setStyleSheet(QStringLiteral("font-size: 12px; padding: 0;"));
  _export->setFixedSize(kExportWidth, kExportHeight);
  _export->setCursor(Qt::PointingHandCursor);
  connect(_export, &QPushButton::clicked, this, &PrPageTitleBar::exportRequested);
  // These spaces belong to the row, not to the button. While the button is hidden they remain,
  // leaving 10 + 20 + 20 = 50 px between count and close cell.
  row->addSpacing(kExportSpace);
  row->addWidget(_export);
  row->addSpacing(kExportSpace);
  _close = new CloseButton(this);
  connect(_close, &QAbstractButton::clicked, this, &PrPageTitleBar::closeRequested);
  row->addWidget(_close);
}

// Without photos the count is hidden and export disabled; during an export the button disappears
// altogether.
void PrPageTitleBar::setState(const PrTitleBarState& state) {
  const bool hasPhotos = state.photoCount > 0;
  _edited->setVisible(hasPhotos);
  _edited->setText(QStringLiteral("已初修 %1/%2").arg(state.editedCount).arg(state.photoCount));
  _export->setVisible(!state.exporting);
  _export->setEnabled(hasPhotos);
}

// isVisibleTo() asks whether the label itself was hidden, so the text is also returned while the
// bar is not on screen yet.
QString PrPageTitleBar::editedCountText() const { return _edited->isVisibleTo(this) ? _edited->text() : QString(); }

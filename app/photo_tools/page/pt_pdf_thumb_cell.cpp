/*
 * Builds a fixed square cell once and then only switches its look between rest and hover. Enter
 * and leave events both end in setHovered, which shows or hides the two overlay buttons and
 * rewrites the border's style sheet. Clicks go straight to the two callbacks, so the cell changes
 * nothing in the list itself.
 */
#include "photo_tools/page/pt_pdf_thumb_cell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/icon_font/icon_font.h"
#include "photo_tools/page/pt_dialog_parts.h"

namespace {

// A white icon on a 55 % black rounded square.
QPushButton* overlayIconButton(const QString& glyph, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(glyph, parent);
  button->setAccessibleName(name);
  button->setFixedSize(24, 24);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("border: none; border-radius: 5px; background: rgba(0,0,0,140); color: white;"));
  button->hide();
  return button;
}

}  // namespace

PtPdfThumbCell::PtPdfThumbCell(const QString& path, int side, bool enabled, std::function<void()> onRemove,
                               std::function<void()> onPreview, QWidget* parent)
    : QFrame(parent), _enabled(enabled) {
  setObjectName(QStringLiteral("ptPdfThumbCell"));
  setFixedSize(side, side);
  setAttribute(Qt::WA_Hover);
  auto* picture = new QLabel(this);
  picture->setPixmap(ptSquareThumbnail(path, side - 2));
  picture->setGeometry(1, 1, side - 2, side - 2);  // inside the border
  auto* corner = new QWidget(this);
  auto* row = new QHBoxLayout(corner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  _preview = overlayIconButton({}, QStringLiteral("预览"), corner);
  _preview->setIcon(QIcon(IconFont::render(IconNames::sousuofangda, QStringLiteral("#FFFFFFFF"), 14, 2)));
  _remove = overlayIconButton(QStringLiteral("✕"), QStringLiteral("删除"), corner);
  row->addWidget(_preview);
  row->addWidget(_remove);
  // Two 24-pixel buttons and a 4-pixel gap take 52 of the 54 pixels, and the box ends 6 pixels
  // from the right and bottom edges: at side 120 it spans x 60 to 114 and y 90 to 114.
  corner->setGeometry(side - 60, side - 30, 54, 24);
  connect(_preview, &QPushButton::clicked, this, std::move(onPreview));
  connect(_remove, &QPushButton::clicked, this, std::move(onRemove));
  // Gives the border its first style, which needs both buttons to exist already.
  setHovered(false);
}

void PtPdfThumbCell::enterEvent(QEnterEvent* event) {
  QFrame::enterEvent(event);
  setHovered(true);
}

void PtPdfThumbCell::leaveEvent(QEvent* event) {
  QFrame::leaveEvent(event);
  setHovered(false);
}

void PtPdfThumbCell::setHovered(bool hovered) {
  _hovered = hovered;
  // A disabled cell still lights its border but offers neither button.
  _preview->setVisible(hovered && _enabled);
  _remove->setVisible(hovered && _enabled);
  setStyleSheet(QStringLiteral("#ptPdfThumbCell { border: 1px solid %1; border-radius: 6px; }")
                    .arg(hovered ? app_style::styleSheetColour(app_style::kAccentGreen)
                                 : app_style::styleSheetColour(app_style::kBorder)));
}

/*
 * Assembles the widgets and small calculations that the photo tool dialogs have in common. The
 * builders hang new widgets under a parent and return plain pointers, so Qt's parent-child
 * ownership frees them and the returned structs own nothing. A dialog starts with ptDialogFrame,
 * which installs its layout and fills in the header, and then puts its body, for instance through
 * ptAddTwoPanels, into the column that comes back. No click handlers are connected here; that is
 * left to the caller.
 */
#include "photo_tools/page/pt_dialog_parts.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

#include <algorithm>

#include "page/component/common/app_style.h"
#include "page/component/icon_font/icon_font.h"

namespace {

QString colour(QRgb rgba) { return app_style::styleSheetColour(rgba); }

}  // namespace

PtDialogHeader ptDialogHeader(const QString& title, QWidget* parent) {
  PtDialogHeader header;
  header.widget = new QWidget(parent);
  header.widget->setFixedHeight(50);
  auto* row = new QHBoxLayout(header.widget);
  row->setContentsMargins(20, 0, 12, 0);
  header.title = new QLabel(title, header.widget);
  header.title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: %1;").arg(colour(app_style::kText)));
  row->addWidget(header.title);
  row->addStretch(1);
  // Empty at first, but already in its place in the row, so widgets added later still land before
  // the close button.
  header.trailing = new QHBoxLayout();
  header.trailing->setSpacing(8);
  row->addLayout(header.trailing);
  header.close = new QPushButton(QStringLiteral("✕"), header.widget);
  header.close->setObjectName(QStringLiteral("ptCloseButton"));
  header.close->setAccessibleName(QStringLiteral("关闭"));
  header.close->setFixedSize(32, 32);
  header.close->setCursor(Qt::PointingHandCursor);
  // The cross brightens under the pointer.
  header.close->setStyleSheet(QStringLiteral("#ptCloseButton { border: none; background: transparent; color: %1; "
                                             "font-size: 16px; } #ptCloseButton:hover { color: %2; } "
                                             "#ptCloseButton:disabled { color: %3; }")
                                  .arg(colour(app_style::kSecondaryText), colour(app_style::kText),
                                       colour(app_style::kDisabledText)));
  row->addWidget(header.close);
  return header;
}

QFrame* ptDivider(Qt::Orientation orientation, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
  // QWIDGETSIZE_MAX leaves that axis free, since Qt takes it as no minimum and no maximum; just
  // the 1px thickness is fixed.
  line->setFixedSize(orientation == Qt::Horizontal ? QSize(QWIDGETSIZE_MAX, 1) : QSize(1, QWIDGETSIZE_MAX));
  line->setStyleSheet(QStringLiteral("color: %1; background: %1;").arg(colour(app_style::kBorder)));
  return line;
}

void PtFolderRow::show(const QString& folder) const {
  const QString text = folder.isEmpty() ? QStringLiteral("未选择") : folder;
  // The 24 covers the 10px padding on both sides and a little slack, so a 200px button gives the
  // text 176px. The cut fits the width at this call; following a resize takes another call.
  const int room = std::max(40, path->width() - 24);
  path->setText(path->fontMetrics().elidedText(text, Qt::ElideMiddle, room));
  path->setToolTip(folder);
  path->setStyleSheet(QStringLiteral("text-align: left; padding: 0 10px; color: %1;")
                          .arg(colour(folder.isEmpty() ? app_style::kPlaceholderText : app_style::kText)));
}

void PtFolderRow::setEnabled(bool enabled) const {
  path->setEnabled(enabled);
  pick->setEnabled(enabled);
}

QVBoxLayout* ptDialogFrame(QFrame& dialog, const QString& objectName, const QString& title, PtDialogHeader& header) {
  dialog.setObjectName(objectName);
  dialog.setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the background and rounding on the dialog itself; a bare rule would pass
  // to its child widgets too.
  dialog.setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 12px; }")
                           .arg(objectName, colour(app_style::kDialogBackground)));
  auto* column = new QVBoxLayout(&dialog);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header = ptDialogHeader(title, &dialog);
  column->addWidget(header.widget);
  column->addWidget(ptDivider(Qt::Horizontal, &dialog));
  return column;
}

// The right panel gets no stretch and keeps its own width: in a 1000px dialog with a fixed 300px
// panel, the left gets 1000 - 300 - 1 = 699px.
void ptAddTwoPanels(QVBoxLayout& column, QWidget* left, QWidget* right) {
  auto* body = new QHBoxLayout();
  body->setSpacing(0);
  body->addWidget(left, 1);
  body->addWidget(ptDivider(Qt::Vertical, left->parentWidget()));
  body->addWidget(right);
  column.addLayout(body, 1);
}

PtFolderRow ptFolderRow(QWidget* parent) {
  PtFolderRow row;
  row.widget = new QWidget(parent);
  auto* layout = new QHBoxLayout(row.widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  row.path = new QPushButton(row.widget);
  row.path->setFixedHeight(36);
  row.path->setMinimumWidth(80);
  // A long folder text must not widen the dialog, so the button ignores its text's width and takes
  // what the row leaves, from 80px up.
  row.path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  row.pick = new QPushButton(row.widget);
  row.pick->setFixedSize(36, 36);
  row.pick->setAccessibleName(QStringLiteral("选择文件夹"));
  row.pick->setIcon(QIcon(IconFont::render(IconNames::xuanwenjianjia, colour(app_style::kText), 18, 2)));
  layout->addWidget(row.path, 1);
  layout->addWidget(row.pick);
  row.show({});
  return row;
}

void ptStylePrimaryButton(QPushButton& button, int height) {
  button.setObjectName(app_style_names::kFilledButton);
  button.setFixedHeight(height);
  button.setCursor(Qt::PointingHandCursor);
}

QPushButton* ptPrimaryButton(const QString& text, int height, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  ptStylePrimaryButton(*button, height);
  return button;
}

QLabel* ptSecondaryLabel(const QString& text, QWidget* parent, int pixelSize) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(colour(app_style::kSecondaryText)).arg(pixelSize));
  return label;
}

// `box` must not be null: the button is written through it for the caller to connect, while the
// returned holder is what goes into a layout.
QWidget* ptAddBox(int side, const QString& hint, QPushButton** box, QWidget* parent) {
  auto* holder = new QWidget(parent);
  auto* column = new QVBoxLayout(holder);
  column->setAlignment(Qt::AlignCenter);
  column->setSpacing(12);
  auto* button = new QPushButton(QStringLiteral("+"), holder);
  button->setObjectName(QStringLiteral("ptAddBox"));
  button->setAccessibleName(QStringLiteral("添加"));
  button->setFixedSize(side, side);
  button->setCursor(Qt::PointingHandCursor);
  // The border turns slightly green under the pointer.
  button->setStyleSheet(QStringLiteral("#ptAddBox { border: 1px dashed %1; border-radius: 12px; background: %2; "
                                       "color: %3; font-size: 64px; } #ptAddBox:hover { border-color: %4; }")
                            .arg(colour(app_style::kBorder), colour(app_style::kInputBackground),
                                 colour(app_style::kAccentGreen),
                                 app_style::withOpacity(QColor::fromRgba(app_style::kAccentGreen), 0.6)
                                     .name(QColor::HexArgb)));
  column->addWidget(button, 0, Qt::AlignHCenter);
  auto* label = ptSecondaryLabel(hint, holder, 13);
  label->setAlignment(Qt::AlignCenter);
  column->addWidget(label, 0, Qt::AlignHCenter);
  *box = button;
  return holder;
}

QPixmap ptSquareThumbnail(const QString& path, int side) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  // May be invalid when the format does not tell its size up front; the image is then read in
  // full.
  const QSize full = reader.size();
  if (full.isValid() && full.width() > 0 && full.height() > 0) {
    // Decoding to about twice the side can save memory and still leaves enough pixels for the
    // smooth scaling below. With side 100, a 4000 × 3000 photo is read at 266 × 200. This is the
    // size before the EXIF turn, but as the target is square, a turned photo (200 × 266) covers it
    // as well.
    reader.setScaledSize(full.scaled(side * 2, side * 2, Qt::KeepAspectRatioByExpanding));
  }
  const QImage image = reader.read();
  QPixmap square(side, side);
  square.fill(QColor(0x1C, 0x1C, 0x1E));
  QPainter painter(&square);
  if (image.isNull()) {
    const QPixmap icon = IconFont::render(IconNames::xuantupian, colour(app_style::kPlaceholderText), side / 3.0);
    painter.drawPixmap((side - icon.width()) / 2, (side - icon.height()) / 2, icon);
    return square;
  }
  // Covering can overshoot on one axis, and the excess is cut evenly on both sides: 266 × 200
  // becomes 133 × 100, and the crop starts at (133 - 100) / 2 = 16.
  const QImage cover = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  painter.drawImage(QPoint(0, 0), cover, QRect((cover.width() - side) / 2, (cover.height() - side) / 2, side, side));
  return square;
}

QColor ptMixedColour(QColor from, QColor to, double share) {
  // Rounds to the nearest step: from 0 to 255 at 0.5 gives 127.5, so 128. `share` is not clamped,
  // and beyond 0..1 a channel could leave 0..255, which makes the QColor invalid.
  const auto channel = [share](int a, int b) { return int(std::lround(a + (b - a) * share)); };
  return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()),
                channel(from.alpha(), to.alpha()));
}

QSize ptBoundedSize(const QWidget* context, QSize wanted, double widthShare, double heightShare) {
  const QWidget* window = context ? context->window() : nullptr;
  if (!window) return wanted;
  // The shares are upper bounds: 1200 × 800 wanted in a 1000 × 900 window with shares of 0.9 gives
  // 900 × 800.
  return {std::min(wanted.width(), static_cast<int>(window->width() * widthShare)),
          std::min(wanted.height(), static_cast<int>(window->height() * heightShare))};
}

PtProgressBlock ptProgressBlock(QWidget* parent) {
  PtProgressBlock block;
  block.widget = new QWidget(parent);
  QVBoxLayout* column = ptBareColumn(block.widget, 6);
  block.line = new QLabel(block.widget);
  block.bar = new QProgressBar(block.widget);
  block.bar->setRange(0, 100);
  block.bar->setTextVisible(false);
  block.bar->setFixedHeight(6);
  block.status = ptSecondaryLabel({}, block.widget);
  column->addWidget(block.line);
  column->addWidget(block.bar);
  column->addWidget(block.status);
  return block;
}

// `host` must have no layout yet, as the column is installed as its layout.
QVBoxLayout* ptBareColumn(QWidget* host, int spacing) {
  auto* column = new QVBoxLayout(host);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

// Parts the photo tools' dialogs share: the 50-high header with its title and close button, a folder row,
// the full-width start button, a framed "add" box, square photo thumbnails, and the dialog's size rule.
#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QString>

class QHBoxLayout;
class QProgressBar;
class QVBoxLayout;

// The header: the title at the left, `trailing` widgets and then the close button at the right.
struct PtDialogHeader {
  QWidget* widget = nullptr;
  QLabel* title = nullptr;
  QHBoxLayout* trailing = nullptr;  // widgets added here stand before the close button
  QPushButton* close = nullptr;
};
PtDialogHeader ptDialogHeader(const QString& title, QWidget* parent);

QFrame* ptDivider(Qt::Orientation orientation, QWidget* parent);

// Dresses `dialog` as a tool dialog (a dark rounded box named `objectName`) with its header and the divider
// under it; answers the column the body goes into.
QVBoxLayout* ptDialogFrame(QFrame& dialog, const QString& objectName, const QString& title, PtDialogHeader& header);
// The two-panel body: `left` takes the remaining width, then a divider and `right`.
void ptAddTwoPanels(QVBoxLayout& column, QWidget* left, QWidget* right);

// A wide button showing a folder (or a dimmed "未选择") and a square folder button; both emit clicked.
struct PtFolderRow {
  QWidget* widget = nullptr;
  QPushButton* path = nullptr;
  QPushButton* pick = nullptr;
  void show(const QString& folder) const;
  void setEnabled(bool enabled) const;
};
PtFolderRow ptFolderRow(QWidget* parent);

// The progress shown while a run lasts: a line, a thin bar over 0..100 and the status line under it.
struct PtProgressBlock {
  QWidget* widget = nullptr;
  QLabel* line = nullptr;
  QProgressBar* bar = nullptr;
  QLabel* status = nullptr;
};
PtProgressBlock ptProgressBlock(QWidget* parent);
// A column without margins on `host`, its items `spacing` apart.
QVBoxLayout* ptBareColumn(QWidget* host, int spacing);

// The filled full-width look of a start button, `height` tall.
void ptStylePrimaryButton(QPushButton& button, int height);
QPushButton* ptPrimaryButton(const QString& text, int height, QWidget* parent);
QLabel* ptSecondaryLabel(const QString& text, QWidget* parent, int pixelSize = 12);
// A side × side framed box with a green add icon, and the hint below it.
QWidget* ptAddBox(int side, const QString& hint, QPushButton** box, QWidget* parent);

// The image scaled to cover a side × side square and cropped; a dark square with a picture icon when the
// file cannot be decoded.
QPixmap ptSquareThumbnail(const QString& path, int side);
// `from` moved `share` (0..1) of the way to `to`, alpha included.
QColor ptMixedColour(QColor from, QColor to, double share);
// The dialog's size within the window: `widthShare` and `heightShare` of the window's size.
QSize ptBoundedSize(const QWidget* context, QSize wanted, double widthShare, double heightShare);

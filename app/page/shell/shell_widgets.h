// Small building blocks the shell's dialogs share: their buttons, texts, framed cards and the app logo.
#pragma once

#include <QString>

class ContentDialog;
class QFrame;
class QLabel;
class QPixmap;
class QPushButton;

namespace shell_widgets {

// A 40 high button, filled in the accent colour when `primary`, else plain.
QPushButton* dialogButton(const QString& text, bool primary);
// The same button added to the dialog's action row.
QPushButton* addDialogButton(ContentDialog& dialog, const QString& text, bool primary);
// A plain-text label with a style sheet.
QLabel* textLabel(const QString& text, const QString& style = {});
// A card with a thin border and rounded corners.
QFrame* framedCard();
// A one pixel line, horizontal or vertical.
QFrame* divider(bool vertical);
// The app logo ("assets/icons/logo.png" in the resources folder) scaled to `width`, corners rounded; a
// null pixmap when the file is missing.
QPixmap appLogo(int width);

}  // namespace shell_widgets

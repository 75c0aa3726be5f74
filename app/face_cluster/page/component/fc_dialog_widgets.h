// Small building blocks the face-clustering dialogs build their screens from: action buttons, text styles,
// secondary labels, radio rows, fixed-size buttons and scroll areas that show the dialog through.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ContentDialog;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QWidget;

namespace fc_dialog_widgets {

// A 40-high action button of the dialog, styled by `styleName`.
QPushButton* addDialogButton(ContentDialog& dialog, const QString& text, const char* styleName);
// A style sheet line for text of this colour and pixel size.
QString textStyle(QRgb colour, int pixelSize);
QLabel* secondaryLabel(const QString& text, QWidget* parent, int pixelSize = 13);
// A row of exclusive radio buttons with the labels; `onChosen` gets the position of a clicked one.
std::vector<QRadioButton*> addRadioRow(QWidget* parent, const QStringList& labels, std::function<void(int)> onChosen);
// A fixed-size button in the app's plain or filled style.
QPushButton* sizedButton(const QString& text, const char* styleName, QWidget* parent, int width = 200, int height = 40);

// Lets the dialog's own background show through the scroll area and the grids it holds.
void makeTransparent(QScrollArea& scroll);

}  // namespace fc_dialog_widgets

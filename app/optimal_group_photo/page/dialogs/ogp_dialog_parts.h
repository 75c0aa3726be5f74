// Pieces the tool's dialogs share: an action button of the dialog's button row.
#pragma once

#include <QString>

class ContentDialog;
class QPushButton;

// A button of the dialog's action row in the named app style ("plainButton", "filledButton"), 38 high.
QPushButton* ogpDialogActionButton(ContentDialog& dialog, const QString& text, const char* styleName);

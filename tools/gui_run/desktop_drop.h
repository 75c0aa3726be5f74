// Drops a folder on a widget as the desktop delivers one dragged from the file manager: an enter event,
// then the drop at the widget's centre.
#pragma once

#include <QString>

class QWidget;

// False when the widget refused the drag.
bool dropFolderOn(QWidget& target, const QString& folder);

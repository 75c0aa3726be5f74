// Swapping a rebuilt part of a screen into its place.
#pragma once

#include <QLayout>
#include <QWidget>

// Puts `fresh` where `slot` was in the layout. The old part is hidden and deleted later: it may be running the
// click that asked for the rebuild.
inline void ppReplaceRebuilt(QWidget*& slot, QWidget* fresh, QLayout* layout) {
  if (slot != nullptr) {
    slot->hide();
    slot->deleteLater();
  }
  slot = fresh;
  layout->addWidget(slot);
  slot->show();
}

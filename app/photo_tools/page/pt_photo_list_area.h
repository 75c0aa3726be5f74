// The list side of the compression and images-to-PDF dialogs: a framed add box while the list is empty, else
// a scrolling grid of square cells; the whole is a desktop drop target that hands the accepted photos on.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class DesktopImageDropTarget;
class QGridLayout;
class QPushButton;
class QStackedWidget;
class QWidget;

struct PtPhotoListArea {
  DesktopImageDropTarget* drop = nullptr;  // the widget that goes into the panel
  QStackedWidget* stack = nullptr;
  QPushButton* emptyAdd = nullptr;
  QWidget* gridHost = nullptr;
  QWidget* viewport = nullptr;  // its width sets the cells' side
  QGridLayout* grid = nullptr;

  void showEmpty(bool empty) const;
  // Deletes every cell.
  void clear() const;
  // The side of a cell for `columns` a row, `gap` apart, in the viewport's width.
  int cellSide(int columns, int gap) const;
};

// `onPhotos` receives the dropped files that are JPEG or PNG (a folder adds nothing), when there are any.
PtPhotoListArea ptPhotoListArea(QWidget* parent, int boxSide, const QString& hint, int gap,
                                std::function<void(QStringList)> onPhotos);

/*
 * Puts an add box and a scrolling grid into one stack and wraps the stack in a drop target. The
 * returned struct holds plain pointers to widgets owned by their Qt parents, so copies of it refer
 * to the same widgets. showEmpty picks the page, and the caller fills the grid with cells sized by
 * cellSide.
 */
#include "photo_tools/page/pt_photo_list_area.h"

#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

#include <algorithm>

#include "page/component/common/desktop_image_drop_target.h"
#include "photo_tools/controller/pt_photo_files.h"
#include "photo_tools/page/pt_dialog_parts.h"

namespace {

QCoro::Task<> takeDrop(std::vector<DropItem> items, std::function<void(QStringList)> onPhotos) {
  QStringList accepted;
  for (const DropItem& item : items)
    if (!item.isDirectory && ptIsAcceptedPhoto(item.path)) accepted.append(item.path);
  if (!accepted.isEmpty()) onPhotos(accepted);
  co_return;
}

}  // namespace

void PtPhotoListArea::showEmpty(bool empty) const { stack->setCurrentIndex(empty ? 0 : 1); }

void PtPhotoListArea::clear() const {
  // takeAt hands over the layout item but not its widget, so both are deleted; it returns null
  // once the grid is empty.
  while (QLayoutItem* item = grid->takeAt(0)) {
    delete item->widget();
    delete item;
  }
}

int PtPhotoListArea::cellSide(int columns, int gap) const {
  // For 4 columns, gap 8 and a 500-wide viewport, 496 less 24 leaves 472, so 118 a cell. Below 40
  // a column the viewport's width is ignored. `columns` must be at least 1.
  const int available = std::max(columns * 40, viewport->width() - 4);
  return (available - gap * (columns - 1)) / columns;
}

PtPhotoListArea ptPhotoListArea(QWidget* parent, int boxSide, const QString& hint, int gap,
                                std::function<void(QStringList)> onPhotos) {
  PtPhotoListArea area;
  area.stack = new QStackedWidget(parent);
  // The add box must go in first, as index 0, because showEmpty picks the pages by index.
  area.stack->addWidget(ptAddBox(boxSide, hint, &area.emptyAdd, area.stack));
  auto* scroll = new QScrollArea(area.stack);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  area.gridHost = new QWidget(scroll);
  area.grid = new QGridLayout(area.gridHost);
  area.grid->setContentsMargins(0, 0, 0, 0);
  area.grid->setSpacing(gap);
  area.grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  scroll->setWidget(area.gridHost);
  area.stack->addWidget(scroll);
  area.viewport = scroll->viewport();
  // A modal dialog is the topmost view while it is shown.
  area.drop = new DesktopImageDropTarget(
      area.stack,
      [onPhotos = std::move(onPhotos)](std::vector<DropItem> items) { return takeDrop(std::move(items), onPhotos); },
      [](const QWidget*) { return true; }, std::nullopt, parent);
  return area;
}

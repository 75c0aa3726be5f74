// One thumbnail of the editor's photo list: a click selects the photo; while the pointer is over it and the
// page allows it, a small delete button in the top-right corner removes the photo without asking.
#pragma once

#include <QPushButton>

#include <functional>

#include "app_export.h"

class QToolButton;

class APP_EXPORT IpPhotoListItem : public QPushButton {
 public:
  struct Handlers {
    std::function<void()> select;
    std::function<void()> remove;
    std::function<void(bool hovered)> hoverChanged;  // the page remembers the hovered item across rebuilds
  };

  // `deletable`: no repair or export runs; `hovered`: the pointer was over this item before a rebuild.
  IpPhotoListItem(const QPixmap& decorated, bool deletable, bool hovered, Handlers handlers,
                  QWidget* parent = nullptr);

  QToolButton* deleteButton() const { return _delete; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setHovered(bool hovered);

  QToolButton* _delete = nullptr;
  bool _deletable = false;
  Handlers _handlers;
};

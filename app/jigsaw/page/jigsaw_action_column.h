// The column of buttons beside the selected cell or slot: flip left-right, flip up-down, replace, remove.
#pragma once

#include <QWidget>

#include <functional>

#include "app_export.h"

struct JigsawPhotoActions {
  std::function<void()> flipHorizontal;
  std::function<void()> flipVertical;
  std::function<void()> replace;
  std::function<void()> remove;
};

class APP_EXPORT JigsawActionColumn : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 40;

  JigsawActionColumn(JigsawPhotoActions actions, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

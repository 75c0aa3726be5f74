// What the preview area shows for a project without photos: a large dotted box with a plus and the caption
// "点击导入照片"; a click opens a menu that imports a folder or single photos.
#pragma once

#include <QWidget>

#include <functional>

#include "app_export.h"
#include "page/component/common/app_flyout_controller.h"

class QLabel;

struct OgpPickImageActions {
  std::function<void()> selectFolder;
  std::function<void()> selectPhotos;
};

class APP_EXPORT OgpPickImageButton final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBoxSide = 198;

  explicit OgpPickImageButton(OgpPickImageActions actions, QWidget* parent = nullptr);
  ~OgpPickImageButton() override;

  QWidget* box() const { return _box; }
  QLabel* caption() const { return _caption; }
  bool isHovered() const;
  AppFlyoutController& flyout() { return _flyout; }
  // Opens the import menu at `globalPos`; nothing while the box is not on screen.
  void showPickMenu(QPoint globalPos);

 private:
  OgpPickImageActions _actions;
  QWidget* _box = nullptr;
  QLabel* _caption = nullptr;
  AppFlyoutController _flyout;
};

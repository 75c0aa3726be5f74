// One image of the images-to-PDF list: the picture cropped to its square; under the pointer a lit border
// and, while enabled, a magnifier (preview) and a delete button in the bottom-right corner.
#pragma once

#include <QFrame>
#include <QString>

#include <functional>

#include "app_export.h"

class QPushButton;

class APP_EXPORT PtPdfThumbCell : public QFrame {
  Q_OBJECT

 public:
  PtPdfThumbCell(const QString& path, int side, bool enabled, std::function<void()> onRemove,
                 std::function<void()> onPreview, QWidget* parent = nullptr);

  bool hovered() const { return _hovered; }
  QPushButton* previewButton() const { return _preview; }
  QPushButton* removeButton() const { return _remove; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setHovered(bool hovered);

  bool _enabled;
  bool _hovered = false;
  QPushButton* _preview = nullptr;
  QPushButton* _remove = nullptr;
};

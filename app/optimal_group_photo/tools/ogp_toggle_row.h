// A row around a check box that toggles the box wherever the row is clicked.
#pragma once

#include <QWidget>

#include "app_export.h"

class QCheckBox;

class APP_EXPORT OgpToggleRow final : public QWidget {
  Q_OBJECT

 public:
  explicit OgpToggleRow(QCheckBox* box, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QCheckBox* _box;
};

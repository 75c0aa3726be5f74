// The decorative left half of the sign-in page: the backdrop, a dark veil, and the row of the app's
// features at the bottom. It lets pointer input through to nothing; it holds no controls.
#pragma once

#include <QWidget>

#include "app_export.h"

class APP_EXPORT LoginLeft : public QWidget {
  Q_OBJECT

 public:
  explicit LoginLeft(QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* _backdrop = nullptr;
  QWidget* _veil = nullptr;
  QWidget* _features = nullptr;
};

// The runner figure of the progress ring: its still image ("runner-static.png" in the app's animation
// assets) on a near-black circle, or an empty circle when the image is missing.
#pragma once

#include <QLabel>

#include "app_export.h"

class APP_EXPORT RunnerAnimation : public QLabel {
  Q_OBJECT

 public:
  explicit RunnerAnimation(int size, QWidget* parent = nullptr);
  bool hasStill() const;
};

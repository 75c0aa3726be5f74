// The histogram strip at the top of the colour panel: full width, 80 px, rounded 4 px; absent without data.
#pragma once

#include <QWidget>

#include "app_export.h"
#include "portrait_retouch/page/pr_histogram_data.h"

class APP_EXPORT PrHistogramStrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 80;
  explicit PrHistogramStrip(QWidget* parent = nullptr);
  // A new object repaints; the same one again does not; none hides the strip.
  void setData(PrHistogramPtr data);
  const PrHistogramPtr& data() const { return _data; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PrHistogramPtr _data;
};

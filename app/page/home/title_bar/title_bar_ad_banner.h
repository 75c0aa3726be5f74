// The cloud advert in the title bar: its picture 30 pixels high, the title as tooltip ("广告" without one);
// a click is reported to the owner, which records it and opens the link.
#pragma once

#include <QAbstractButton>

#include "app_export.h"
#include "entity/advertisement.h"
#include "page/home/title_bar/cloud_image_factory.h"

class APP_EXPORT TitleBarAdBanner : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kHeight = 30;

  TitleBarAdBanner(Advertisement advert, const CloudImageFactory& images, QWidget* parent = nullptr);

  const Advertisement& advertisement() const { return _advert; }

 protected:
  void paintEvent(QPaintEvent*) override {}

 private:
  Advertisement _advert;
};

/*
 * Sets up a fixed-size advert button whose picture is a child widget from the caller's factory;
 * without a factory or address there is none.
 */
#include "page/home/title_bar/title_bar_ad_banner.h"

#include "page/home/title_bar/title_bar_rules.h"

namespace {
constexpr int kWidth = 120;
}

TitleBarAdBanner::TitleBarAdBanner(Advertisement advert, const CloudImageFactory& images, QWidget* parent)
    : QAbstractButton(parent), _advert(std::move(advert)) {
  setFixedSize(kWidth, kHeight);
  setCursor(Qt::PointingHandCursor);
  setToolTip(adTooltip(_advert));
  if (!images || _advert.imageUrl.isEmpty()) return;
  CloudThumbnailOptions options;
  options.thumbnailWidth = 600;
  options.width = kWidth;
  options.height = kHeight;
  options.fit = ImageFit::Cover;
  if (QWidget* image = images(_advert.imageUrl, options, this)) {
    image->setGeometry(rect());
    // Lets presses on the picture, which covers the whole button, reach the button.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
}

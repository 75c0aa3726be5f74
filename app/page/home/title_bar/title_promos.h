// The two standing promotions of the title bar: the album layout product (lime) and the remote-picking
// service's "开店 › 选片 › 交付" flow (green, with the light sweep). Their texts brighten while hovered.
#pragma once

#include "app_export.h"
#include "page/home/title_bar/title_promo_shell.h"

class APP_EXPORT TitleAlbumPromo : public TitlePromoShell {
  Q_OBJECT

 public:
  explicit TitleAlbumPromo(QWidget* parent = nullptr);
};

class APP_EXPORT TitleServicePromo : public TitlePromoShell {
  Q_OBJECT

 public:
  explicit TitleServicePromo(QWidget* parent = nullptr);
};

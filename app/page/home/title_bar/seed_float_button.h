// The floating poster that invites non-seed users to become seed users, at the home frame's right edge.
// Expanded it shows the poster (a click opens the configured page with the user's "gid") and a close
// button; folded it is a 34-pixel side tab "成为种子" whose click unfolds it. Folding and unfolding run
// over 320 ms; each part takes clicks only while it is visible enough.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "app_export.h"
#include "entity/seed_enable_config.h"
#include "page/home/title_bar/cloud_image_factory.h"
#include "page/home/title_bar/title_bar_rules.h"

class QAbstractButton;
class QVariantAnimation;

struct SeedFloatCallbacks {
  std::function<void()> onCollapse;
  std::function<void()> onExpand;
  std::function<void()> onOpenPoster;
};

class APP_EXPORT SeedFloatButton : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kAnimationMs = 320;
  static constexpr int kPosterWidth = 200;
  static constexpr int kPosterRequestWidth = 750;

  SeedFloatButton(SeedEnableConfig config, bool collapsed, SeedFloatCallbacks callbacks,
                  const CloudImageFactory& images, QWidget* parent = nullptr);

  // A new fold state runs the animation towards it.
  void setCollapsed(bool collapsed);
  bool collapsed() const { return _collapsed; }
  double expandedHeight() const { return _expandedHeight; }
  // The layout drawn now.
  const SeedFloatFrame& frame() const { return _frame; }
  QVariantAnimation* animation() const { return _animation; }
  QAbstractButton* posterButton() const { return _poster; }
  QAbstractButton* tabButton() const { return _tab; }
  QAbstractButton* closeButton() const { return _close; }
  // Takes a laid-out poster height; heights below 1 are ignored, changes under half a pixel too.
  void measurePoster(double height);

 Q_SIGNALS:
  void geometryWanted();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyValue(double value);
  void buildPoster(const CloudImageFactory& images);

  SeedEnableConfig _config;
  bool _collapsed;
  SeedFloatCallbacks _callbacks;
  QVariantAnimation* _animation = nullptr;
  QAbstractButton* _poster = nullptr;
  QAbstractButton* _tab = nullptr;
  QAbstractButton* _close = nullptr;
  double _expandedHeight = title_bar_rules::kPosterStartHeight;
  bool _tabHovered = false;
  SeedFloatFrame _frame;
};

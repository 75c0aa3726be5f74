// The photo strip at the bottom of the retouch page with its toolbar row: add photos, the filter (全部,
// 已修, 未修), the sort field and direction, the count, the current file name, the mode bar while the
// colour panel is open, and the hold-to-compare button. It decides which photos show in which order and
// reports that order to the page after the frame in which it changed; the page owns the photos, the
// current photo and the selection. Thumbnail updates give the photo a new picture version and drop its
// decoded pictures and the sort keys.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/page/list/pr_photo_list_order.h"
#include "portrait_retouch/page/list/pr_photo_strip.h"
#include "portrait_retouch/page/list/pr_thumbnail_cache.h"
#include "utils/event_bus.h"

class AppFlyoutController;
class PrEffectModeBar;
class PrShowOriginalButton;
class PrThumbnailCache;
class QLabel;
class QPushButton;

struct PrPhotoListInputs {
  std::vector<PrImage> photos{};
  int currentIndex = -1;
  std::set<int> selectedIndices{};
  std::set<std::int64_t> thumbnailBusyIds{};
  std::set<std::int64_t> editedIds{};
  bool busy = false;
  QString thumbDir{};
  std::map<std::int64_t, CropDisplayInfo> cropInfos{};
  bool showEffectModeBar = false;
};

struct PrPhotoListActions {
  std::function<void(int index)> onPhotoTap{};
  std::function<void()> onClearSelection{};
  std::function<void(int index)> onDeletePhotos{};
  std::function<void()> onRealtimeModeTap{};
  std::function<void(std::vector<int> order)> onVisibleOrderChanged{};
  std::function<void()> onListFilterChanged{};  // just before another filter applies
  std::function<void(const QString& path)> revealFile{};
  // For the cells of camera RAW photos without a thumbnail; none: those cells stay empty.
  PrEmbeddedJpegExtract extractEmbeddedJpeg{};
};

class APP_EXPORT PrPhotoListView : public QWidget {
  Q_OBJECT

 public:
  PrPhotoListView(EventBus& bus, PrPhotoListActions actions, QWidget* parent = nullptr);
  ~PrPhotoListView() override;

  void setInputs(PrPhotoListInputs inputs);
  std::vector<int> visibleOrder();
  void setFilter(PrListFilter filter);
  void setSort(PrSortField field, bool ascending);
  const PrListOrder& order() const { return _order; }

  PrPhotoStrip* strip() const { return _strip; }
  QPushButton* addButton() const { return _add; }
  QPushButton* filterButton() const { return _filter; }
  QPushButton* sortButton() const { return _sort; }
  QLabel* countLabel() const { return _count; }
  QLabel* fileNameLabel() const { return _fileName; }
  PrEffectModeBar* effectModeBar() const { return _modeBar; }
  PrShowOriginalButton* showOriginalButton() const { return _showOriginal; }
  QMenu* openMenu() const;

 private:
  void _rebuild();
  void _reportAfterFrame();
  void _reportVisibleOrder();
  void _onThumbnailUpdated(const QVariant& payload);
  void _showAddMenu();
  void _showFilterMenu();
  void _showSortMenu();
  const std::map<std::int64_t, PrSortKeys>& _sortKeys();

  EventBus& _bus;
  PrPhotoListActions _actions;
  PrPhotoListInputs _inputs;
  PrListOrder _order;
  std::optional<std::map<std::int64_t, PrSortKeys>> _keys;
  std::map<std::int64_t, int> _thumbVersions;
  std::optional<std::vector<int>> _lastReported;
  PrThumbnailCache* _thumbnails = nullptr;
  PrPhotoStrip* _strip = nullptr;
  QPushButton* _add = nullptr;
  QPushButton* _filter = nullptr;
  QPushButton* _sort = nullptr;
  QLabel* _count = nullptr;
  QLabel* _fileName = nullptr;
  PrEffectModeBar* _modeBar = nullptr;
  QWidget* _modeBarGap = nullptr;
  PrShowOriginalButton* _showOriginal = nullptr;
  AppFlyoutController* _menus = nullptr;
  EventSubscription _thumbnailUpdates;
};

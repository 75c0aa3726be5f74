// The photo pane of the clustered view: a hint while no person is shown, a ring while photos load, else
// the header (title, the person's photo count, the number of selected persons), the scene tabs when the
// person's photos are split into scenes, and the photo grid of the chosen tab. The grid starts afresh
// whenever the shown person, the tab or the number of shown photos changes.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "app_export.h"
#include "face_cluster/page/component/fc_clustered_view_scope.h"
#include "utils/app_clock.h"

class FcClusteredPhotoGrid;
class ProgressRing;

// `text` cut with an ellipsis so that it fills at most `lines` lines of `width`.
APP_EXPORT QString fcElideToLines(const QString& text, const QFont& font, int width, int lines);

// Chips that wrap onto further lines, 8 apart.
class APP_EXPORT FcWrapRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSpacing = 8;
  using QWidget::QWidget;

  void setItems(std::vector<QWidget*> items);
  const std::vector<QWidget*>& items() const { return _items; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Places the items for `width` (when `apply`) and returns the height they take.
  int _layout(int width, bool apply) const;

  std::vector<QWidget*> _items;
};

class APP_EXPORT FcClusteredPhotoPane : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kChipMaxWidth = 200;

  FcClusteredPhotoPane(std::shared_ptr<const FcClusteredViewScope> scope, std::shared_ptr<AppClock> clock,
                       QWidget* parent = nullptr);

  void refresh();

  // The centred text shown instead of photos; empty while the grid or the ring shows.
  QString message() const;
  bool showsRing() const;
  QLabel* titleLabel() const { return _title; }
  // The whole title; the label holds it cut to two lines.
  const QString& fullTitle() const { return _fullTitle; }
  QLabel* countLabel() const { return _count; }
  QLabel* selectedPersonsChip() const { return _selectedChip; }
  FcWrapRow* sceneTabs() const { return _tabs; }
  // The tab chip at `index` (0: all photos); nullptr when absent.
  QPushButton* sceneTab(int index) const;
  // The grid of the shown photos; nullptr while none shows.
  FcClusteredPhotoGrid* grid() const { return _grid; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _showMessage(const QString& text);
  void _applyTitle();
  void _refreshHeader();
  void _refreshTabs();
  void _refreshGrid();

  std::shared_ptr<const FcClusteredViewScope> _scope;
  std::shared_ptr<AppClock> _clock;
  QStackedWidget* _stack = nullptr;
  QLabel* _message = nullptr;
  QWidget* _ringPage = nullptr;
  ProgressRing* _ring = nullptr;
  QWidget* _content = nullptr;
  QLabel* _title = nullptr;
  QString _fullTitle;
  QLabel* _count = nullptr;
  QLabel* _selectedChip = nullptr;
  FcWrapRow* _tabs = nullptr;
  std::vector<QPushButton*> _tabChips;
  QStackedWidget* _body = nullptr;
  QLabel* _emptyScene = nullptr;
  FcClusteredPhotoGrid* _grid = nullptr;
  // What the grid was made for: the shown person, the tab and the number of shown photos.
  std::optional<std::tuple<std::optional<std::int64_t>, int, std::size_t>> _gridKey;
};

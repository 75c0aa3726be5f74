// The watermark tool's photo list: the count, one square tile per photo (the selected one outlined, a hovered
// one lighter and, while no export runs, darkened with its replace and delete buttons), and the add button
// under the list while no export runs.
#pragma once

#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "app_export.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

class APP_EXPORT PtWmPhotoTile : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSide = 98;

  PtWmPhotoTile(const QString& path, QWidget* parent = nullptr);

  void setLook(bool selected, bool exporting);
  bool selected() const { return _selected; }
  QPushButton* replaceButton() const { return _replace; }
  QPushButton* deleteButton() const { return _delete; }

 Q_SIGNALS:
  void tapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void showButtons();

  QPixmap _thumbnail;
  QPushButton* _replace = nullptr;
  QPushButton* _delete = nullptr;
  bool _selected = false;
  bool _exporting = false;
  bool _hovered = false;
};

struct PtWmPhotoColumnActions {
  std::function<void(int)> select;
  std::function<void(int)> replace;
  std::function<void(int)> remove;
  std::function<void()> add;
};

class APP_EXPORT PtWmPhotoColumn : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 120;

  PtWmPhotoColumn(PtWmPhotoColumnActions actions, QWidget* parent = nullptr);

  // Rebuilds the tiles when the list changed; restyles them otherwise.
  void show(const QStringList& photos, int selected, bool exporting);
  QLabel* countLabel() const { return _count; }
  QPushButton* addButton() const { return _add; }
  PtWmPhotoTile* tile(int index) const;

 private:
  PtWmPhotoColumnActions _actions;
  QLabel* _count = nullptr;
  QWidget* _tiles = nullptr;
  QVBoxLayout* _tileColumn = nullptr;
  QPushButton* _add = nullptr;
  QList<PtWmPhotoTile*> _shown;
  QStringList _shownPhotos;
};

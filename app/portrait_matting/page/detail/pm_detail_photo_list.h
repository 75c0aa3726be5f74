// The matting page's photo list column: 80 × 80 thumbnails decoded 400 pixels wide, the current one framed in
// the accent green, a delete button in a thumbnail's corner while the pointer is over it (when deleting is
// allowed), and under a line the add button.
#pragma once

#include <QString>
#include <QWidget>

#include <vector>

#include "app_export.h"
#include "portrait_matting/data/pm_project.h"

class QPushButton;

struct PmPhotoListState {
  std::vector<PmImage> photos;
  int currentIndex = 0;
  bool deleteAllowed = true;  // no delete buttons while or after an export
  bool addEnabled = true;
};

class APP_EXPORT PmPhotoThumbnail : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSide = 80;
  static constexpr int kDecodeWidth = 400;

  PmPhotoThumbnail(const PmImage& photo, bool current, bool deleteAllowed, QWidget* parent = nullptr);

  bool isCurrent() const { return _current; }
  QPushButton* deleteButton() const { return _delete; }

 Q_SIGNALS:
  void clicked();
  void deleteClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool _current = false;
  bool _deleteAllowed = true;
  QPushButton* _delete = nullptr;
};

class APP_EXPORT PmPhotoList : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 100;

  explicit PmPhotoList(const PmPhotoListState& state, QWidget* parent = nullptr);

  PmPhotoThumbnail* thumbnail(int index) const;
  int thumbnailCount() const { return static_cast<int>(_thumbnails.size()); }
  QPushButton* addButton() const { return _add; }

 Q_SIGNALS:
  void selectRequested(int index);
  void removeRequested(int index);
  void addRequested();

 private:
  std::vector<PmPhotoThumbnail*> _thumbnails;
  QPushButton* _add = nullptr;
};

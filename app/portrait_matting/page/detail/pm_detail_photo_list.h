// The matting page's photo list column: 80 × 80 thumbnails decoded 400 pixels wide, the current one framed in
// the accent green, a delete button in a thumbnail's corner while the pointer is over it (when deleting is
// allowed), and under a line the add button. The list's thin scroll bar lies over the thumbnails and shows
// only while the pointer is over the list.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "app_export.h"
#include "portrait_matting/data/pm_project.h"

class QPushButton;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;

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

  std::int64_t imageId() const { return _imageId; }
  const QString& path() const { return _path; }
  bool isCurrent() const { return _current; }
  void setMarks(bool current, bool deleteAllowed);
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
  std::int64_t _imageId = 0;
  QString _path;
  bool _current = false;
  bool _deleteAllowed = true;
  QPushButton* _delete = nullptr;
};

class APP_EXPORT PmPhotoList : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 100;
  static constexpr int kScrollbarWidth = 6;
  static constexpr int kMinThumbLength = 18;

  explicit PmPhotoList(const PmPhotoListState& state, QWidget* parent = nullptr);

  // Shows the photos anew; the list keeps where it stood, and the thumbnails of photos still in their place.
  void setState(const PmPhotoListState& state);

  PmPhotoThumbnail* thumbnail(int index) const;
  int thumbnailCount() const { return static_cast<int>(_thumbnails.size()); }
  QPushButton* addButton() const { return _add; }
  QScrollBar* scrollbar() const { return _bar; }
  // The pointer is over the list.
  bool scrollbarShown() const { return _showScrollbar; }

 Q_SIGNALS:
  void selectRequested(int index);
  void removeRequested(int index);
  void addRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _buildScrollbar();
  void _placeScrollbar();
  void _updateScrollbar();

  std::vector<QWidget*> _frames;
  std::vector<PmPhotoThumbnail*> _thumbnails;
  QPushButton* _add = nullptr;
  QScrollArea* _scroll = nullptr;
  QWidget* _body = nullptr;
  QVBoxLayout* _rows = nullptr;
  QScrollBar* _bar = nullptr;
  bool _showScrollbar = false;
};

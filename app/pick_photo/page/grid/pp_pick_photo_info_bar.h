// The strip across the bottom of a pick grid cell that names the photo and gives its file size, pixel size
// and shoot time. It lets the pointer through to the cell under it.
#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "pick_photo/data/local_photo.h"

class QLabel;
class PpPickShootTimeCache;

class APP_EXPORT PpPickPhotoInfoBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 52;
  static constexpr int kBottomCornerRadius = 8;  // the grid cell's corners, which the strip lies across

  // Reads the file's size now and its shoot time through `shootTimes`, which must outlive the strip.
  PpPickPhotoInfoBar(const LocalPhoto& photo, PpPickShootTimeCache& shootTimes, QWidget* parent = nullptr);

  QString fileNameText() const { return _fileName; }
  QString detailText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCoro::Task<> _loadShoot(PpPickShootTimeCache& shootTimes, QString path);
  void _showTexts();

  QString _fileName;
  double _width;
  double _height;
  std::optional<std::int64_t> _fileBytes;
  std::optional<std::int64_t> _shootTimeMs;
  QLabel* _nameLabel;
  QLabel* _detailLabel;
};

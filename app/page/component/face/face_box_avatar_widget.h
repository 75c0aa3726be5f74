// One detected face as a square avatar around the head, cut live out of its photo (no crop file): the
// photo is decoded at a width that follows the avatar's size and is snapped to shared sizes, then placed
// so that the head square fills the avatar. A photo without a stored size is measured first; the photo is
// decoded away from the UI thread, so a list of many avatars paints at once. Until the size and the decoded
// photo are there, and whenever nothing can be shown, the avatar is a faint placeholder with a person icon.
#pragma once

#include <bridge/records/image_tools.h>
#include <qcoro/qcorotask.h>

#include <QFutureWatcher>
#include <QImage>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "data/face/face_model.h"
#include "page/component/face/face_box_crop.h"

class FadeInImageWidget;

struct FaceBoxAvatarOptions {
  double size = 80;
  int minDecodeWidth = 200;
  std::optional<double> borderRadius;  // none: a circle
};

class APP_EXPORT FaceBoxAvatarWidget : public QWidget {
  Q_OBJECT

 public:
  // Reads a photo's width and height without decoding it; fails on a file it cannot read.
  using DimensionsReader = std::function<QCoro::Task<bridge::ImageDimensions>(QString path)>;

  // `readDimensions` empty: the engine's reader.
  FaceBoxAvatarWidget(FaceModel face, FaceBoxAvatarOptions options, DimensionsReader readDimensions = {},
                      QWidget* parent = nullptr);

  // New values: the measured photo size is kept while the face and its photo stay the same.
  void setFace(FaceModel face, FaceBoxAvatarOptions options);

  const FaceModel& face() const { return _face; }
  // The photo size the avatar works with (stored, else measured); none while unknown.
  std::optional<QSize> photoSize() const;
  // How the photo is shown; none while the photo size is unknown or nothing can be shown.
  const std::optional<FaceBoxAvatarPlan>& plan() const { return _plan; }
  bool showsPlaceholder() const { return _placeholder != nullptr; }
  bool showsDecodeError() const { return _errorIcon != nullptr; }
  // The photo is being decoded for the current plan.
  bool isDecoding() const { return _decoding != nullptr; }
  FadeInImageWidget* image() const { return _image; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _resolveDimsIfNeeded();
  QCoro::Task<> _resolveDims(QString path, std::int64_t faceId);
  void _rebuild();
  QString _imageKey() const;

  // What a decode was asked for: the file at a decode size.
  struct DecodeKey {
    QString path;
    int width = 0;
    int height = 0;
    bool operator==(const DecodeKey&) const = default;
  };
  void _startDecode(const DecodeKey& key);
  void _cancelDecode();
  void _showPlaceholder();
  void _showDecoded();

  FaceModel _face;
  FaceBoxAvatarOptions _options;
  DimensionsReader _readDimensions;
  std::optional<QSize> _resolved;
  std::optional<FaceBoxAvatarPlan> _plan;
  QString _builtKey;
  // The last decoded photo (null image: the file could not be decoded) and what it was decoded for.
  std::shared_ptr<const QImage> _decoded;
  std::optional<DecodeKey> _decodedFor;
  // The decode in flight; a child, so that its answer is dropped when the view goes or asks for another.
  QFutureWatcher<QImage>* _decoding = nullptr;
  DecodeKey _decodingFor;
  FadeInImageWidget* _image = nullptr;
  QWidget* _placeholder = nullptr;
  QWidget* _errorIcon = nullptr;
};

// The empty avatar: a faint `size` square (rounded by `borderRadius`, a circle without one) with a person
// icon of half its side.
APP_EXPORT std::unique_ptr<QWidget> faceBoxPlaceholder(std::optional<double> borderRadius, double size);

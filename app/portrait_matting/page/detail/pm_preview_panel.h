// The matting page's preview of the current photo: a message without a photo or with an unreadable size, a
// ring while the size is read, else the toolbar (zoom, "合适", the compare button once matted) above the
// zoomable view of the matted person on its background, or of the photo itself, cut to the ID-photo crop.
// The view fits the content anew only when its content key changes.
#pragma once

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <optional>

#include "app_export.h"
#include "portrait_matting/data/pm_project.h"
#include "portrait_matting/service/id_photo_specs_config.h"

class PmSubjectOverlay;
class QStackedWidget;
class ZoomableViewport;
struct PortraitMattingSubjectLayout;

struct PmPreviewInput {
  std::optional<PmImage> photo;  // none: no current photo
  bool sizeUnreadable = false;
  std::optional<QSizeF> imageSize;  // the photo's logical size; none while it is read
  QImage preview;                   // the matted cut-out; null: not matted
  qreal devicePixelRatio = 1;
  QImage composite;  // the engine's composition; null: none
  bool generating = false;
  bool subjectDragActive = false;
  std::optional<IdPhotoSpecsConfig> specs;
  // The person's selection and what its overlay needs: the cut-out's pixels and normalised opaque bounds.
  bool subjectSelected = false;
  QByteArray rgba;
  QSize rgbaSize;
  QRectF opaqueBounds{0, 0, 1, 1};
};

// "<id>_mat" or "<id>_orig", then "_" and the specification id when cropped, else "_full".
APP_EXPORT QString pmPreviewContentKey(std::int64_t photoId, bool matted, const std::optional<QString>& cropSpecId);

// The scale as a whole percentage: "100%" at scale 1.
APP_EXPORT QString pmZoomText(double scale);

// The press-and-hold compare button: held while a pointer is down on it.
class APP_EXPORT PmCompareButton : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSide = 26;

  explicit PmCompareButton(QWidget* parent = nullptr);
  bool held() const { return _held; }

 Q_SIGNALS:
  void heldChanged(bool held);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setHeld(bool held);

  bool _held = false;
  bool _hovered = false;
};

class APP_EXPORT PmPreviewPanel : public QWidget {
  Q_OBJECT

 public:
  explicit PmPreviewPanel(QWidget* parent = nullptr);

  void showInput(PmPreviewInput input);

  QLabel* message() const { return _message; }
  QLabel* zoomLabel() const { return _zoom; }
  QPushButton* fitButton() const { return _fit; }
  PmCompareButton* compareButton() const { return _compare; }
  ZoomableViewport* viewport() const { return _viewport; }
  QLabel* generatingBox() const { return _generatingBox; }
  PmSubjectOverlay* subjectOverlay() const { return _subject; }
  QString contentKey() const { return _contentKey; }
  bool showsOriginal() const { return _compare->held() || _input.preview.isNull(); }
  // The content's size in the view: the crop's, else the photo's or the preview's.
  QSizeF contentSize() const;

 Q_SIGNALS:
  void subjectSelectionChanged(bool selected);
  void subjectLayoutChanged(const PortraitMattingSubjectLayout& layout);
  void subjectDragActiveChanged(bool active);

 private:
  void _paintContent(QPainter& painter) const;
  void _showSubjectOverlay(const std::optional<QRectF>& crop);
  QSizeF _fullSize() const;
  std::optional<QRectF> _crop() const;

  PmPreviewInput _input;
  QStackedWidget* _pages = nullptr;
  QLabel* _message = nullptr;
  QWidget* _ringPage = nullptr;
  QWidget* _viewPage = nullptr;
  QLabel* _zoom = nullptr;
  QPushButton* _fit = nullptr;
  PmCompareButton* _compare = nullptr;
  ZoomableViewport* _viewport = nullptr;
  QLabel* _generatingBox = nullptr;
  PmSubjectOverlay* _subject = nullptr;
  QString _contentKey;
  QImage _photoImage;
  QString _photoImagePath;
};

/*
 * Builds the panel of faces removed from a group photo and works out which part of the photo holds
 * each one's head. The panel's constructor lays out a cell per face with an empty thumbnail, then
 * starts a single decode. When that ends, each head is cut out and given to the thumbnail at its
 * face's index. The restore buttons do not wait for the photo: a click only passes the face's id
 * to the callback, and the panel's cells stay as they are.
 */
#include "group_photo_roster/page/preview/gpr_recycle_face_flyout.h"

#include <QFutureWatcher>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "page/component/common/decoded_image_cache.h"
#include "page/component/face/ogp_face_frame_geometry.h"

namespace {

constexpr int kPanelMaxWidth = 428;
constexpr int kPanelMaxHeight = 400;
constexpr int kRecycleColumns = 3;
constexpr int kRecycleCellWidth = 124;
constexpr double kRecycleCellAspect = 0.8;  // width over height
constexpr int kRestoreHeight = 28;
constexpr double kVerticalAlignment = -0.22;  // -1 top, 1 bottom

// One removed face: its head, covering a rounded square, a little above centre.
class HeadThumb final : public QWidget {
 public:
  explicit HeadThumb(QWidget* parent) : QWidget(parent) {}

  void setHead(std::optional<QImage> head) {
    _head = std::move(head);
    update();
  }
  // Grey is painted both while decoding and after a failure; this is true only once a null image
  // has been set.
  bool failed() const { return _head && _head->isNull(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const int side = std::min(width(), height());
    if (side <= 1) return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF square((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    QPainterPath clip;
    clip.addRoundedRect(square, 6, 6);
    painter.setClipPath(clip);
    if (!_head || _head->isNull()) {
      painter.fillRect(square, QColor(0x55, 0x55, 0x55));
      return;
    }
    const QSizeF covering = QSizeF(_head->size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
    const double x = square.left() + (square.width() - covering.width()) / 2;
    // An 80 by 100 head in a 60 pixel square is scaled to 60 by 75. Of the 15 pixels too many, (1
    // - 0.22) / 2 = 0.39 are hidden above and the rest below, so y starts 5.85 over the square.
    const double y = square.top() + (square.height() - covering.height()) * (1 + kVerticalAlignment) / 2;
    painter.drawImage(QRectF(QPointF(x, y), covering), *_head);
  }

 private:
  std::optional<QImage> _head;  // none while decoding; a null image when the photo could not be read
};

// The panel decodes the photo once, off the UI thread, and cuts every head from it.
class RecyclePanel final : public QWidget {
 public:
  explicit RecyclePanel(GprRecycleFlyoutInputs inputs) : _in(std::move(inputs)) {
    setObjectName(QStringLiteral("gprRecyclePanel"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#gprRecyclePanel { background: #2b2b2b; border-radius: 8px; }"
                                 "QLabel { color: #d8d8d8; font-size: 12px; }"
                                 "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(new QLabel(QStringLiteral("以下人脸已从合影中移除，可随时还原"), this));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* grid = new QWidget(scroll);
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(8);
    const int cellHeight = static_cast<int>(kRecycleCellWidth / kRecycleCellAspect);
    for (std::size_t i = 0; i < _in.faces.size(); ++i) {
      auto* cell = new QWidget(grid);
      cell->setFixedSize(kRecycleCellWidth, cellHeight);
      auto* stack = new QVBoxLayout(cell);
      stack->setContentsMargins(0, 0, 0, 0);
      stack->setSpacing(4);
      auto* thumb = new HeadThumb(cell);
      stack->addWidget(thumb, 1);
      auto* restore = new QPushButton(QStringLiteral("还原"), cell);
      restore->setFixedHeight(kRestoreHeight);
      restore->setEnabled(!_in.restoreDisabled);
      const std::int64_t id = _in.faces[i].id;
      // The id is captured by value, so a click does not look the face up by position.
      connect(restore, &QPushButton::clicked, this, [this, id] {
        if (_in.onRestore) _in.onRestore(id);
      });
      stack->addWidget(restore);
      cells->addWidget(cell, int(i) / kRecycleColumns, int(i) % kRecycleColumns);
      _thumbs.push_back(thumb);
    }
    scroll->setWidget(grid);
    column->addWidget(scroll, 1);
    const int rows = (int(_in.faces.size()) + kRecycleColumns - 1) / kRecycleColumns;
    const int gridWidth = kRecycleColumns * kRecycleCellWidth + (kRecycleColumns - 1) * 8;
    // The columns take 3 * 124 + 2 * 8 = 388, plus 24 for the side margins and the scroll bar's
    // width, up to 428. One row asks for 48 + 163 = 211 in height and two for 374; from three rows
    // on the 400 limit holds and the grid scrolls. The 8 repeats the grid's spacing, so change
    // both together.
    setFixedSize(std::min(kPanelMaxWidth, gridWidth + 24 + scroll->verticalScrollBar()->sizeHint().width()),
                 std::min(kPanelMaxHeight, 24 + 24 + rows * (cellHeight + 8)));
    // Connected before the future is set, so the end of a quick decode is not missed.
    connect(&_decoding, &QFutureWatcher<QImage>::finished, this, [this] { cutHeads(); });
    _decoding.setFuture(DecodedImageCache::decodeOffThread(_in.imagePath, QSize()));
  }

 private:
  void cutHeads() {
    // A finished future can hold no result, and reading one from it is not allowed; that case
    // becomes a null photo.
    const QImage photo = _decoding.future().resultCount() > 0 ? _decoding.result() : QImage();
    for (std::size_t i = 0; i < _thumbs.size(); ++i) {
      if (photo.isNull()) {
        _thumbs[i]->setHead(QImage());
        continue;
      }
      // The stored boxes are in the photo's recorded pixels; a photo decoded at another size is mapped.
      const double sx = _in.imageSize.width() > 0 ? double(photo.width()) / _in.imageSize.width() : 1;
      const double sy = _in.imageSize.height() > 0 ? double(photo.height()) / _in.imageSize.height() : 1;
      const QRectF head = gprRecycledFaceHeadRect(_in.faces[i], QSizeF(_in.imageSize));
      // With a recorded width of 4000 and a decoded one of 2000, a head at x 1000 is cut from x
      // 500. The cut is rounded outward, then held to the photo, because QImage::copy fills what
      // lies outside with blank pixels.
      const QRect cut = QRectF(head.x() * sx, head.y() * sy, head.width() * sx, head.height() * sy).toAlignedRect();
      _thumbs[i]->setHead(photo.copy(cut.intersected(photo.rect())));
    }
  }

  GprRecycleFlyoutInputs _in;
  std::vector<HeadThumb*> _thumbs;
  QFutureWatcher<QImage> _decoding;
};

}  // namespace

// A 200 pixel square at (100, 100) in a 1000 by 800 photo grows to x 16..384 and y 30..370.
QRectF gprExpandFaceRectToHead(const QRectF& faceSquare, QSizeF imageSize) {
  const double w = faceSquare.width();
  const double h = faceSquare.height();
  const double left = std::clamp(faceSquare.left() - 0.42 * w, 0.0, imageSize.width());
  const double top = std::clamp(faceSquare.top() - 0.35 * h, 0.0, imageSize.height());
  // The max keeps std::clamp's upper limit from falling below its lower one. At the far edge the 8
  // pixel minimum wins: left 996 in a photo 1000 wide gives right 1004, and cutHeads trims the
  // excess.
  const double right = std::clamp(faceSquare.right() + 0.42 * w, left + 8, std::max(left + 8, imageSize.width()));
  const double bottom = std::clamp(faceSquare.bottom() + 0.35 * h, top + 8, std::max(top + 8, imageSize.height()));
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF gprRecycledFaceHeadRect(const GprRecycledGroupFace& face, QSizeF imageSize) {
  const QRectF square = ogpCalculateFaceRect(face, QRectF(QPointF(0, 0), imageSize), imageSize);
  return gprExpandFaceRectToHead(square, imageSize);
}

std::unique_ptr<QWidget> buildGprRecycleFacePanel(GprRecycleFlyoutInputs inputs) {
  return std::make_unique<RecyclePanel>(std::move(inputs));
}

#include "portrait_matting/page/detail/pm_detail_photo_list.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "page/component/common/fade_in_image_widget.h"

namespace {

const QColor kCurrentFrame(0x00, 0xE6, 0x4B);
constexpr int kMargin = 10;
constexpr int kBorder = 2;
constexpr int kDeleteSide = 18;
constexpr int kDeleteInset = 5;

}  // namespace

PmPhotoThumbnail::PmPhotoThumbnail(const PmImage& photo, bool current, bool deleteAllowed, QWidget* parent)
    : QWidget(parent), _current(current), _deleteAllowed(deleteAllowed) {
  setFixedSize(kSide, kSide);
  setCursor(Qt::PointingHandCursor);
  auto image = FadeInImageWidget::create(FadeInImageSource{.filePath = photo.path, .cacheWidth = kDecodeWidth},
                                         ImageFit::Cover);
  if (image) {
    QWidget* shown = image->release();  // owned by the thumbnail from here on
    shown->setParent(this);
    shown->setGeometry(rect());
    shown->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  _delete = new QPushButton(QStringLiteral("×"), this);
  _delete->setObjectName(QStringLiteral("deletePhoto"));
  _delete->setFixedSize(kDeleteSide, kDeleteSide);
  _delete->move(kSide - kDeleteInset - kDeleteSide, kDeleteInset);
  _delete->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0,0,0,160); color: white; border: none;"
                                        " border-radius: 9px; font-size: 12px; }"));
  _delete->hide();
  connect(_delete, &QPushButton::clicked, this, &PmPhotoThumbnail::deleteClicked);
}

void PmPhotoThumbnail::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(255, 255, 255, 20));
}

void PmPhotoThumbnail::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

void PmPhotoThumbnail::enterEvent(QEnterEvent*) {
  if (_deleteAllowed) _delete->show();
}

void PmPhotoThumbnail::leaveEvent(QEvent*) { _delete->hide(); }

PmPhotoList::PmPhotoList(const PmPhotoListState& state, QWidget* parent) : QWidget(parent) {
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(scroll);
  auto* list = new QVBoxLayout(body);
  list->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  list->setSpacing(kMargin);
  for (std::size_t i = 0; i < state.photos.size(); ++i) {
    const int index = static_cast<int>(i);
    // The frame around the current photo sits outside its 80 × 80 picture.
    auto* frame = new QWidget(body);
    frame->setFixedSize(PmPhotoThumbnail::kSide, PmPhotoThumbnail::kSide);
    auto* thumbnail = new PmPhotoThumbnail(state.photos[i], index == state.currentIndex, state.deleteAllowed, frame);
    if (thumbnail->isCurrent()) {
      frame->setObjectName(QStringLiteral("currentFrame"));
      frame->setStyleSheet(QStringLiteral("#currentFrame { border: %1px solid %2; }").arg(kBorder).arg(kCurrentFrame.name()));
      frame->setAttribute(Qt::WA_StyledBackground);
    }
    connect(thumbnail, &PmPhotoThumbnail::clicked, this, [this, index] { Q_EMIT selectRequested(index); });
    connect(thumbnail, &PmPhotoThumbnail::deleteClicked, this, [this, index] { Q_EMIT removeRequested(index); });
    _thumbnails.push_back(thumbnail);
    list->addWidget(frame, 0, Qt::AlignHCenter);
  }
  list->addStretch();
  scroll->setWidget(body);
  column->addWidget(scroll, 1);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(QStringLiteral("color: rgba(255,255,255,25);"));
  column->addWidget(line);
  _add = new QPushButton(QStringLiteral("+"), this);
  _add->setObjectName(QStringLiteral("addPhotos"));
  _add->setFixedSize(80, 30);
  _add->setEnabled(state.addEnabled);
  connect(_add, &QPushButton::clicked, this, &PmPhotoList::addRequested);
  column->addSpacing(kMargin);
  column->addWidget(_add, 0, Qt::AlignHCenter);
  column->addSpacing(kMargin);
}

PmPhotoThumbnail* PmPhotoList::thumbnail(int index) const {
  if (index < 0 || index >= thumbnailCount()) return nullptr;
  return _thumbnails[static_cast<std::size_t>(index)];
}

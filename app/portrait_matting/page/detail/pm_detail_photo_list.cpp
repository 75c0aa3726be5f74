/*
 * Shows a column of photo thumbnails and reports clicks on them as photo indexes; it changes no
 * photo itself. The owner hands a whole new state to setState, which compares it slot by slot with
 * the widgets already there, keeps those whose photo is unchanged and replaces the others. _frames
 * and _thumbnails run in parallel, one entry per photo, and the index a thumbnail reports is its
 * slot. The scroll bar on view is a second one, tied both ways to the scroll area's hidden bar; an
 * event filter on the scroll area places, shows and hides it.
 */
#include "portrait_matting/page/detail/pm_detail_photo_list.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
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
    : QWidget(parent), _imageId(photo.id), _path(photo.path), _current(current), _deleteAllowed(deleteAllowed) {
  setFixedSize(kSide, kSide);
  setCursor(Qt::PointingHandCursor);
  auto image = FadeInImageWidget::create(FadeInImageSource{.filePath = photo.path, .cacheWidth = kDecodeWidth},
                                         ImageFit::Cover);
  if (image) {
    QWidget* shown = image->release();  // owned by the thumbnail from here on
    shown->setParent(this);
    shown->setGeometry(rect());
    // The picture covers the whole thumbnail, so without this it would be the widget under the
    // pointer and stand between the mouse and the thumbnail's own handlers.
    shown->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  _delete = new QPushButton(QStringLiteral("×"), this);
  _delete->setObjectName(QStringLiteral("deletePhoto"));
  _delete->setFixedSize(kDeleteSide, kDeleteSide);
  // Measured from the right edge: 80 - 5 - 18 puts the button's left side at 57, which leaves 5
  // pixels free to its right and above it.
  _delete->move(kSide - kDeleteInset - kDeleteSide, kDeleteInset);
  _delete->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0,0,0,160); color: white; border: none;"
                                        " border-radius: 9px; font-size: 12px; }"));
  _delete->hide();
  connect(_delete, &QPushButton::clicked, this, &PmPhotoThumbnail::deleteClicked);
}

// A faint fill beneath the picture, which is a child widget and so is painted over it; it marks
// the slot while there is no picture to see.
void PmPhotoThumbnail::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(255, 255, 255, 20));
}

// Qt sends the release to the widget that took the press, even when the pointer has moved off it.
// The rect test therefore lets a user cancel a click by dragging away.
void PmPhotoThumbnail::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

void PmPhotoThumbnail::enterEvent(QEnterEvent*) {
  if (_deleteAllowed) _delete->show();
}

void PmPhotoThumbnail::leaveEvent(QEvent*) { _delete->hide(); }

// Withdrawing permission hides the button at once, but granting it shows nothing: the button
// appears the next time the pointer enters.
void PmPhotoThumbnail::setMarks(bool current, bool deleteAllowed) {
  _current = current;
  _deleteAllowed = deleteAllowed;
  if (!deleteAllowed) _delete->hide();
}

PmPhotoList::PmPhotoList(const PmPhotoListState& state, QWidget* parent) : QWidget(parent) {
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _scroll = new QScrollArea(this);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the thin bar below stands in for it
  _body = new QWidget;
  _rows = new QVBoxLayout(_body);
  _rows->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  _rows->setSpacing(kMargin);
  // The stretch stays the last item, since setState inserts each frame at its own index in front
  // of it. It keeps a short list at the top.
  _rows->addStretch();
  _scroll->setWidget(_body);
  column->addWidget(_scroll, 1);
  _buildScrollbar();
  _scroll->installEventFilter(this);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(QStringLiteral("color: rgba(255,255,255,25);"));
  column->addWidget(line);
  _add = new QPushButton(QStringLiteral("+"), this);
  _add->setObjectName(QStringLiteral("addPhotos"));
  _add->setFixedSize(80, 30);
  connect(_add, &QPushButton::clicked, this, &PmPhotoList::addRequested);
  column->addSpacing(kMargin);
  column->addWidget(_add, 0, Qt::AlignHCenter);
  column->addSpacing(kMargin);
  // Comes last because setState fills _rows and sets _add, which have to exist by then.
  setState(state);
}

void PmPhotoList::setState(const PmPhotoListState& state) {
  // Thumbnails that still show the same photo stay, so the list neither jumps nor decodes them again, and the
  // pointer stays over what it was over.
  const std::size_t count = state.photos.size();
  // Surplus slots go from the end, whichever photo was removed; the loop below then gives the
  // remaining slots their new photos. Both vectors shrink together.
  while (_frames.size() > count) {
    QWidget* frame = _frames.back();
    frame->hide();
    frame->deleteLater();  // it may still be handling the click that led here
    _frames.pop_back();
    _thumbnails.pop_back();
  }
  for (std::size_t i = 0; i < count; ++i) {
    const PmImage& photo = state.photos[i];
    const bool current = int(i) == state.currentIndex;
    if (i == _frames.size()) {
      auto* frame = new QWidget(_body);
      frame->setObjectName(QStringLiteral("thumbnailFrame"));
      frame->setFixedSize(PmPhotoThumbnail::kSide, PmPhotoThumbnail::kSide);
      frame->setAttribute(Qt::WA_StyledBackground);
      _rows->insertWidget(int(i), frame, 0, Qt::AlignHCenter);
      _frames.push_back(frame);
      _thumbnails.push_back(nullptr);
    }
    // A reference into the vector, so that assigning a new thumbnail below also updates the slot.
    // It is taken after the push_back above, which could have moved the elements.
    PmPhotoThumbnail*& thumbnail = _thumbnails[i];
    // With photos A, B, C and B removed, slot 0 still matches A and stays, slot 1 finds C in place
    // of B and gets a new thumbnail, and slot 2 has already been dropped.
    if (thumbnail && thumbnail->imageId() == photo.id && thumbnail->path() == photo.path) {
      thumbnail->setMarks(current, state.deleteAllowed);
    } else {
      if (thumbnail) {
        thumbnail->hide();
        thumbnail->deleteLater();
      }
      thumbnail = new PmPhotoThumbnail(photo, current, state.deleteAllowed, _frames[i]);
      // Needed because a child added to a parent that is already visible stays hidden until it is
      // shown explicitly.
      thumbnail->show();
      // The captured slot number stays right for the thumbnail's whole life, as a thumbnail is
      // never moved to another slot.
      const int index = int(i);
      connect(thumbnail, &PmPhotoThumbnail::clicked, this, [this, index] { Q_EMIT selectRequested(index); });
      connect(thumbnail, &PmPhotoThumbnail::deleteClicked, this, [this, index] { Q_EMIT removeRequested(index); });
    }
    // The frame around the current photo sits outside its 80 × 80 picture.
    _frames[i]->setStyleSheet(current ? QStringLiteral("#thumbnailFrame { border: %1px solid %2; }")
                                            .arg(kBorder)
                                            .arg(kCurrentFrame.name())
                                      : QString());
  }
  _add->setEnabled(state.addEnabled);
}

void PmPhotoList::_buildScrollbar() {
  // A child of the scroll area, so that the pointer on the bar is still over the list.
  _bar = new QScrollBar(Qt::Vertical, _scroll);
  _bar->setObjectName(QStringLiteral("photoListScrollbar"));
  _bar->setStyleSheet(QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0; }"
                                     "QScrollBar::handle:vertical { background: rgba(255,255,255,90);"
                                     " border-radius: 3px; min-height: %2px; }"
                                     "QScrollBar::handle:vertical:hover { background: rgba(255,255,255,140); }"
                                     "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                                     "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
                          .arg(kScrollbarWidth)
                          .arg(kMinThumbLength));
  QScrollBar* inner = _scroll->verticalScrollBar();
  _bar->setRange(inner->minimum(), inner->maximum());  // its own default range is 0 .. 99
  // The steps are copied along with the range because the page step decides how long the thumb is;
  // the visibility is worked out again as the list may now fit or no longer fit.
  connect(inner, &QScrollBar::rangeChanged, this, [this, inner](int minimum, int maximum) {
    _bar->setRange(minimum, maximum);
    _bar->setPageStep(inner->pageStep());
    _bar->setSingleStep(inner->singleStep());
    _updateScrollbar();
  });
  // The two bars drive each other. This doesn't loop, because setValue emits valueChanged only
  // when the value really changes.
  connect(inner, &QScrollBar::valueChanged, _bar, &QScrollBar::setValue);
  connect(_bar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
  _updateScrollbar();
}

// Watches the scroll area without consuming anything: the event goes on to the base class and then
// to the scroll area itself.
bool PmPhotoList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _scroll) {
    switch (event->type()) {
      case QEvent::Resize:
        _placeScrollbar();
        break;
      case QEvent::Enter:
      case QEvent::Leave:
        _showScrollbar = event->type() == QEvent::Enter;
        _updateScrollbar();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void PmPhotoList::_placeScrollbar() {
  // In a list 100 wide the bar starts at 100 - 6 - 2 = 92, two pixels short of the right edge. It
  // is in no layout, so each resize has to place it again.
  _bar->setGeometry(_scroll->width() - kScrollbarWidth - 2, 0, kScrollbarWidth, _scroll->height());
  _bar->raise();
}

// A maximum of 0 means that all thumbnails fit, and then the bar stays hidden even under the
// pointer.
void PmPhotoList::_updateScrollbar() { _bar->setVisible(_showScrollbar && _bar->maximum() > 0); }

PmPhotoThumbnail* PmPhotoList::thumbnail(int index) const {
  if (index < 0 || index >= thumbnailCount()) return nullptr;
  return _thumbnails[static_cast<std::size_t>(index)];
}

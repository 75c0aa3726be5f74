/*
 * Shows an account either as a child image widget or as a disc painted here. setPhotog() settles
 * which, after resetting the earlier state; paintEvent() draws only when one of the two disc flags
 * is set. With neither flag and no image the place stays empty.
 */
#include "page/home/title_bar/home_avatar.h"

#include <QPainter>

#include "page/home/title_bar/title_bar_rules.h"

namespace {
QWidget* addImage(QWidget& avatar, const CloudImageFactory& images, const QString& url, qreal requestWidth) {
  if (!images || url.isEmpty()) return nullptr;
  CloudThumbnailOptions options;
  options.thumbnailWidth = requestWidth;
  options.width = HomeAvatar::kSize;
  options.height = HomeAvatar::kSize;
  options.fit = ImageFit::Cover;
  // Half the side turns the square picture into a circle.
  options.cornerRadius = HomeAvatar::kSize / 2.0;
  QWidget* image = images(url, options, &avatar);
  if (image) {
    image->setGeometry(0, 0, HomeAvatar::kSize, HomeAvatar::kSize);
    // A child added to a parent already on screen stays hidden until shown, as happens when
    // setPhotog() runs later.
    image->show();
  }
  return image;
}
}  // namespace

HomeAvatar::HomeAvatar(const std::optional<Photog>& photog, CloudImageFactory images, QWidget* parent)
    : QWidget(parent), _images(std::move(images)) {
  setFixedSize(kSize, kSize);
  setCursor(Qt::PointingHandCursor);
  setPhotog(photog);
}

void HomeAvatar::setPhotog(const std::optional<Photog>& photog) {
  if (_image) _image->deleteLater();
  _image = nullptr;
  _initials.clear();
  _faintDisc = !photog;
  _whiteDisc = false;
  // A staff login comes first: the account's own avatar is not used even if the staff picture is
  // empty.
  if (photog && photog->staff) {
    if (photog->staff->avatar.contains(QStringLiteral("default_"))) {
      _whiteDisc = true;
      _initials = cutStringByType(photog->staff->nickname);
    } else {
      _image = addImage(*this, _images, photog->staff->avatar, 48);
    }
  } else if (photog) {
    _image = addImage(*this, _images, photog->avatar, 50);
  }
  update();
}

void HomeAvatar::enterEvent(QEnterEvent* event) {
  Q_EMIT entered();
  QWidget::enterEvent(event);
}

void HomeAvatar::paintEvent(QPaintEvent*) {
  if (!_faintDisc && !_whiteDisc) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // An alpha of 31 out of 255 is about 12 percent white.
  painter.setBrush(_whiteDisc ? QColor(Qt::white) : QColor(255, 255, 255, 31));
  painter.drawEllipse(rect());
  if (_initials.isEmpty()) return;
  QFont font = this->font();
  font.setPointSize(12);
  font.setWeight(QFont::DemiBold);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(rect(), Qt::AlignCenter, _initials);
}

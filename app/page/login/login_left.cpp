/*
 * Stacks three plain child widgets by hand: a backdrop, a half-transparent black veil and a row of
 * feature labels. There is no layout on the widget itself, so resizeEvent is what gives the
 * children their places.
 */
#include "page/login/login_left.h"

#include <QHBoxLayout>
#include <QLabel>

#include "page/component/common/backdrop_animation.h"

namespace {

constexpr const char16_t* kFeatures[] = {u"人脸分片", u"合照换脸", u"合影名单采集", u"AI修图", u"各种AI效率工具"};
constexpr int kFeatureRowHeight = 60;

}  // namespace

LoginLeft::LoginLeft(QWidget* parent) : QWidget(parent) {
  // Siblings created later are drawn on top, so the order backdrop, veil, features matters: the
  // veil darkens the picture but not the labels.
  _backdrop = new BackdropAnimation(ImageFit::Cover, Qt::AlignCenter, this);
  _veil = new QWidget(this);
  _veil->setAttribute(Qt::WA_StyledBackground);
  _veil->setStyleSheet(QStringLiteral("background: rgba(0,0,0,77);"));
  _veil->setAttribute(Qt::WA_TransparentForMouseEvents);
  _features = new QWidget(this);
  _features->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* row = new QHBoxLayout(_features);
  row->setSpacing(24);
  row->addStretch(1);
  for (const char16_t* feature : kFeatures) {
    auto* item = new QLabel(QStringLiteral("✓ ") + QString::fromUtf16(feature));
    item->setStyleSheet(QStringLiteral("font-size: 12px; color: rgba(255,255,255,200);"));
    row->addWidget(item);
  }
  row->addStretch(1);
}

void LoginLeft::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _backdrop->setGeometry(rect());
  _veil->setGeometry(rect());
  // The row keeps to the bottom edge: at a height of 700 it starts at 640.
  _features->setGeometry(0, height() - kFeatureRowHeight, width(), kFeatureRowHeight);
}

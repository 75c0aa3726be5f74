#include "optimal_group_photo/preview/ogp_clone_stamp_overlay.h"

#include <QPaintEvent>

OgpCloneStampOverlay::OgpCloneStampOverlay(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

OgpCloneStampOverlay::~OgpCloneStampOverlay() = default;

void OgpCloneStampOverlay::setInputs(OgpCloneStampOverlayInputs inputs) {
  _inputs = std::move(inputs);
  update();
}

void OgpCloneStampOverlay::paintEvent(QPaintEvent*) {}

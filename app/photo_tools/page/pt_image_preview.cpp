/*
 * Builds a framed preview of one photo in its constructor: it settles a size from the window,
 * reads the file on the calling thread, and shows either a zoomable view or an error text.
 */
#include "photo_tools/page/pt_image_preview.h"

#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/zoomable_viewport.h"
#include "photo_tools/controller/pt_photo_files.h"
#include "photo_tools/page/pt_dialog_parts.h"

PtImagePreview::PtImagePreview(const QString& path, const QWidget* context, QWidget* parent) : QFrame(parent) {
  const QWidget* window = context ? context->window() : nullptr;
  const QSize room = window ? window->size() : QSize(1000, 800);
  // Nine tenths of the window within fixed bounds: a 1280 × 800 window gives 1152, held at 980, by
  // 720.
  _size = QSize(std::clamp(static_cast<int>(room.width() * 0.9), 520, 980),
                std::clamp(static_cast<int>(room.height() * 0.9), 420, 860));
  setObjectName(QStringLiteral("ptImagePreview"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#ptImagePreview { background: %1; border-radius: 12px; }")
                    .arg(app_style::styleSheetColour(app_style::kDialogBackground)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  PtDialogHeader header = ptDialogHeader({}, this);
  // The 80 covers the header's side margins (20 + 12) and the 32px close button, with 16 to spare.
  header.title->setText(header.title->fontMetrics().elidedText(ptFileName(path), Qt::ElideRight, _size.width() - 80));
  _close = header.close;
  connect(_close, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  column->addWidget(header.widget);
  const QString ground =
      QStringLiteral("background: black; color: %1;").arg(app_style::styleSheetColour(app_style::kSecondaryText));
  QImageReader reader(path);
  reader.setAutoTransform(true);
  QImage image = reader.read();
  _area = new QLabel(QStringLiteral("无法加载图片"), this);
  _area->setAlignment(Qt::AlignCenter);
  _area->setStyleSheet(ground);
  _area->setMinimumSize(1, 1);
  // The label and the viewport share the space below the header, and exactly one of them is
  // visible.
  _area->setVisible(image.isNull());
  column->addWidget(_area, 1);
  _viewport = new ZoomableViewport(this);
  QPalette black = _viewport->palette();
  black.setColor(QPalette::Window, Qt::black);
  _viewport->setPalette(black);
  _viewport->setAutoFillBackground(true);
  _viewport->setFitRelativeScaleLimits(kPtPreviewMinZoom, kPtPreviewMaxZoom);
  _viewport->setPanMargin(kPtPreviewPanMargin);
  _viewport->setVisible(!image.isNull());
  // Comes last, because the move may empty `image` and both visibility tests read it.
  if (!image.isNull()) _viewport->setImage(std::move(image));
  column->addWidget(_viewport, 1);
}

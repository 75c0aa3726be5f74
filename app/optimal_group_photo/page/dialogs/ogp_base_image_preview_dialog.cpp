/*
 * Shows one photo large in a dialog over a darkened window, with its file name on top and a close
 * button. The box is measured once from the window's size and stays fixed, which lets the header
 * place its parts by plain coordinates. The picture is decoded off the UI thread, so the dialog
 * opens with an empty viewport and fills it when the image arrives.
 */
#include "optimal_group_photo/page/dialogs/ogp_base_image_preview_dialog.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "optimal_group_photo/data/ogp_path_names.h"
#include "page/component/common/decoded_image_cache.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/zoomable_viewport.h"

namespace {

constexpr int kOuterMargin = 72;
constexpr int kMinBoxSide = 120;
constexpr int kHeaderHeight = 40;
constexpr int kCloseSide = 38;
constexpr int kTitleClearance = 46;
constexpr double kMinScale = 0.15;
constexpr double kMaxScale = 8;


}  // namespace

QString ogpBaseImagePreviewTitle(const OgpImageModel& photo) {
  // The source path names the photo when there is one; if it is missing or empty, the name comes
  // from the photo's own path.
  const QString& named = photo.sourcePath && !photo.sourcePath->isEmpty() ? *photo.sourcePath : photo.path;
  return ogpLastPathComponent(named);
}

QSize ogpBaseImagePreviewBoxSize(QSize window) {
  // A side of 1000 gives 928, and 150 gives 120. The result is at least 120, so the box is larger
  // than a window smaller than that.
  const auto side = [](int available) { return std::min(std::max(available - kOuterMargin, kMinBoxSide), std::max(available, kMinBoxSide)); };
  return {side(window.width()), side(window.height())};
}

OgpBaseImagePreview::OgpBaseImagePreview(const OgpImageModel& photo, QSize boxSize, QWidget* parent) : QWidget(parent) {
  setFixedSize(boxSize);
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* header = new QWidget(this);
  header->setFixedHeight(kHeaderHeight);
  _title = new QLabel(ogpBaseImagePreviewTitle(photo), header);
  _title->setAlignment(Qt::AlignCenter);
  _title->setWordWrap(true);
  _title->setStyleSheet(QStringLiteral("color: rgba(255,255,255,235); font-size: 14px; font-weight: 600; background: transparent;"));
  // The clearance is kept on both sides, not just beside the close button, so the title stays
  // centred in the box: 928 wide leaves 836. The lower bound keeps the width positive in a narrow
  // box.
  _title->setGeometry(kTitleClearance, 0, std::max(1, boxSize.width() - 2 * kTitleClearance), kHeaderHeight);
  _close = new QToolButton(header);
  _close->setObjectName(QStringLiteral("basePreviewClose"));
  _close->setText(QStringLiteral("✕"));
  _close->setCursor(Qt::PointingHandCursor);
  _close->setGeometry(boxSize.width() - kCloseSide, 0, kCloseSide, kCloseSide);
  _close->setStyleSheet(QStringLiteral(
      "QToolButton { background: rgba(0,0,0,158); border: 1.5px solid rgba(255,255,255,71); border-radius: 8px;"
      " color: rgba(255,255,255,235); font-size: 15px; }"
      "QToolButton:hover { background: rgba(0,0,0,209); border-color: rgba(255,255,255,140); color: white; }"));
  connect(_close, &QToolButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  column->addWidget(header);
  _viewport = new ZoomableViewport(this);
  _viewport->setScaleLimits(kMinScale, kMaxScale);
  column->addWidget(_viewport, 1);
  // Loads the photo's own path, even where the title was taken from the source path.
  _load(photo.path);
}

void OgpBaseImagePreview::_load(const QString& path) {
  auto* watcher = new QFutureWatcher<QImage>(this);  // an answer after the preview closed goes with it
  // Connected before setFuture, so a decode that has already finished is not missed.
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
    const QImage image = watcher->result();
    watcher->deleteLater();
    // A picture that cannot be decoded leaves the viewport empty, and the dialog can still be
    // closed.
    if (image.isNull()) return;
    _viewport->setImage(image);
    // Fitting depends on the image's size, so it comes after setImage.
    _viewport->fitToViewport();
  });
  watcher->setFuture(DecodedImageCache::decodeOffThread(path, QSize()));
}

void ogpShowBaseImagePreviewDialog(QWidget* context, const OgpImageModel& photo) {
  // Without a context there is no window to measure or cover, so nothing opens.
  if (context == nullptr || context->window() == nullptr) return;
  DialogOptions options;
  options.barrierColor = QColor(0, 0, 0, 209);
  options.barrierDismissible = true;
  DialogRoute::open(context, std::make_unique<OgpBaseImagePreview>(photo, ogpBaseImagePreviewBoxSize(context->window()->size())),
                    options);
}

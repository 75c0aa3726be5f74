/*
 * Places the retouch controls by hand on painted grounds and feeds them fixed inputs with
 * callbacks that do nothing. The two layers that lie over a photo also get a viewport transform,
 * which maps photo pixels to the ground's own coordinates. Each factory returns a root widget that
 * owns its controls through the Qt parent link, so the caller has just the root to keep.
 */
#include "ogp_tools_gallery_scenes.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "optimal_group_photo/tools/ogp_ai_inpaint_overlay.h"
#include "optimal_group_photo/tools/ogp_ai_inpaint_panel.h"
#include "optimal_group_photo/tools/ogp_brush_picker.h"
#include "optimal_group_photo/tools/ogp_clone_options_bar.h"
#include "optimal_group_photo/tools/ogp_eraser_protection_overlay.h"
#include "optimal_group_photo/tools/ogp_retouch_tool_panel.h"

namespace {

// A dark ground with a painted photo area behind the layers placed on it.
class PhotoGround final : public QWidget {
 public:
  // `photo` is in this widget's own coordinates, the same ones the child layers are placed in.
  explicit PhotoGround(QRect photo) : _photo(photo) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x10, 0x10, 0x12));
    QLinearGradient sky(_photo.topLeft(), _photo.bottomLeft());
    sky.setColorAt(0, QColor(0x4A, 0x7B, 0xB7));
    sky.setColorAt(1, QColor(0xE8, 0xC8, 0x9A));
    painter.fillRect(_photo, sky);
    painter.setBrush(QColor(0xF2, 0xD0, 0xB0));
    painter.setPen(Qt::NoPen);
    // Two heads stand at 35 and 70 percent of the width, so they follow the photo area, while
    // their size stays fixed.
    painter.drawEllipse(QPointF(_photo.left() + _photo.width() * 0.35, _photo.center().y()), 50, 64);
    painter.drawEllipse(QPointF(_photo.left() + _photo.width() * 0.7, _photo.center().y() + 10), 44, 56);
  }

 private:
  QRect _photo;
};

// Scale comes from the widths alone, so `photo` and `contentSize` need the same aspect ratio. For
// 640 by 420 over 1280 by 840 it is 0.5, and a content point (560, 240) lands at (280, 120).
ZoomableViewportTransform photoTransform(QRect photo, QSize contentSize, QSize viewport) {
  ZoomableViewportTransform transform;
  transform.scale = double(photo.width()) / contentSize.width();
  transform.offset = photo.topLeft();
  transform.contentSize = contentSize;
  transform.viewportSize = viewport;
  return transform;
}

// Shared by the options bar and the picker, so both show the same brush. The callbacks are set but
// empty, so a moved slider reaches nothing outside its control.
OgpBrushSettingsInputs brush() {
  OgpBrushSettingsInputs in;
  in.radiusRatio = 0.02;
  in.hardness = 1;
  in.opacity = 0.85;
  in.previewShortSide = 2000;
  in.onRadiusRatioChanged = [](double) {};
  in.onHardnessChanged = [](double) {};
  in.onOpacityChanged = [](double) {};
  return in;
}

}  // namespace

std::unique_ptr<QWidget> ogpToolStripScene() {
  auto root = std::make_unique<PhotoGround>(QRect(80, 20, 360, 280));
  auto* strip = new OgpRetouchToolPanel(root.get());
  strip->setInputs({OgpRetouchTool::cloneStamp, [](OgpRetouchTool) {}, true});
  // The strip keeps the width it has after its inputs are set, and just the height is forced.
  strip->setGeometry(0, 0, strip->width(), 320);
  auto* bar = new OgpCloneOptionsBar(root.get());
  bar->setInputs({brush(), true, true, [](bool) {}});
  // No layout manages the bar, so it must take its own size, and it does so once the inputs have
  // decided its content.
  bar->adjustSize();
  bar->move(100, 270);
  return root;
}

std::unique_ptr<QWidget> ogpBrushPickerScene() {
  auto root = std::make_unique<QWidget>();
  // A plain QWidget paints its palette's window colour only with this flag on.
  root->setAutoFillBackground(true);
  QPalette palette = root->palette();
  palette.setColor(QPalette::Window, QColor(0x2A, 0x2A, 0x2E));
  root->setPalette(palette);
  auto* column = new QVBoxLayout(root.get());
  column->setContentsMargins(16, 16, 16, 16);
  column->addWidget(new OgpBrushPicker(brush(), root.get()));
  // The stretch takes the spare height, so the picker stays at the top.
  column->addStretch(1);
  return root;
}

std::unique_ptr<QWidget> ogpEraserProtectionScene() {
  const QRect photo(0, 0, 640, 420);
  auto root = std::make_unique<PhotoGround>(photo);
  auto* overlay = new OgpEraserProtectionOverlay(root.get());
  overlay->setGeometry(photo);
  OgpEraserProtectionOverlayInputs in;
  in.width = 1280;
  in.height = 840;
  in.viewportTransform = photoTransform(photo, {1280, 840}, photo.size());
  in.shape = OgpEraserProtectionShape::ellipse;
  // The regions are in photo pixels, not view pixels; the transform halves them. The fractional
  // size of the first one checks nothing else here and shows as 120.2 by 90.3 in the view.
  in.regions = {{1, OgpEraserProtectionShape::rect, QRectF(560, 240, 240.4, 180.6)},
                {2, OgpEraserProtectionShape::ellipse, QRectF(820, 300, 200, 260)}};
  in.drawingEnabled = true;
  in.onShape = [](std::optional<OgpEraserProtectionShape>) {};
  in.onAddRegion = [](OgpEraserProtectionShape, QRectF) {};
  in.onRemoveRegion = [](std::int64_t) {};
  overlay->setInputs(std::move(in));
  overlay->show();
  return root;
}

// One flag drives the hint, the selection and the prompt lists together, so the panel and the
// layer over the photo tell the same story.
std::unique_ptr<QWidget> ogpAiInpaintPanelScene(bool configured) {
  const QRect photo(0, 0, 520, 720);
  auto root = std::make_unique<PhotoGround>(photo);
  auto* selection = new OgpAiInpaintOverlay(root.get());
  selection->setGeometry(photo);
  OgpAiInpaintOverlayInputs overlay;
  overlay.width = 520;
  overlay.height = 720;
  overlay.viewportTransform = photoTransform(photo, {520, 720}, photo.size());
  overlay.enabled = true;
  if (configured) overlay.selection = OgpEdgeRect{140, 250, 330, 420};
  overlay.onSelection = [](std::optional<OgpEdgeRect>) {};
  selection->setInputs(std::move(overlay));
  auto* panel = new OgpAiInpaintPanel(root.get());
  OgpAiInpaintPanelInputs in;
  in.apiConfigured = configured;
  in.configurationHint = configured ? std::nullopt : std::optional(QStringLiteral("请填写令牌"));
  in.hasSelection = configured;
  in.gptQuality = AiInpaintGptQuality::medium;
  in.outputTier = AiInpaintOutputTier::k2;
  in.favoritePrompts = configured ? QStringList{QStringLiteral("去掉背景里的路人")} : QStringList{};
  in.recentPrompts = configured ? QStringList{QStringLiteral("把衣服上的污渍去掉，保持布料纹理自然"),
                                              QStringLiteral("补全被遮挡的栏杆")}
                                : QStringList{};
  in.onRun = [](QString) {};
  panel->setInputs(std::move(in));
  // QRect::right() is left + width - 1, here 519, so the added 1 puts the panel at 520, flush with
  // the photo and without overlap.
  panel->setGeometry(photo.right() + 1, 0, OgpAiInpaintPanel::kWidth, photo.height());
  return root;
}

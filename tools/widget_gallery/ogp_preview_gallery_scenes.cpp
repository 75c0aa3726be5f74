/*
 * Puts the preview overlay in a finished state that can be pictured at once. A group photo is
 * painted in code, saved as the file on disk and packed a second time with a warm tint as the
 * in-memory preview, so the two layers differ visibly. The scene fills the overlay's inputs with
 * faces and strokes placed on that same 1200 by 800 grid, waits for the background rendering and
 * then ends the highlight animations. The chosen tool is the one thing that separates the two
 * scenes.
 */
#include "ogp_preview_gallery_scenes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <vector>

#include "optimal_group_photo/preview/ogp_clone_stamp_overlay.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay.h"
#include "optimal_group_photo/preview/ogp_issue_highlight_animator.h"

namespace {

constexpr QSize kPhotoSize{1200, 800};

// The photo as a preview buffer: width, height, then RGBA rows.
QByteArray packed(const QImage& image) {
  // Four bytes per pixel leave no padding at the end of a row, so sizeInBytes() is exactly width *
  // height * 4. For 1200 by 800 the buffer takes 8 + 3,840,000 bytes.
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  QByteArray bytes(8 + rgba.sizeInBytes(), '\0');
  const uint32_t header[2] = {uint32_t(rgba.width()), uint32_t(rgba.height())};
  std::memcpy(bytes.data(), header, 8);
  for (int y = 0; y < rgba.height(); ++y) {
    // Row y starts at 8 + y * width * 4, so row 1 of a 1200-pixel photo starts at byte 4808.
    std::memcpy(bytes.data() + 8 + qsizetype(y) * rgba.width() * 4, rgba.constScanLine(y), rgba.width() * 4);
  }
  return bytes;
}

// The gallery runs without the engine: preview files are read with Qt's own decoder.
OgpPackedFileLoader qtFileLoader() {
  return [](QString path, int width, int height) -> QCoro::Task<std::optional<QByteArray>> {
    QImage image(path);
    // A file that Qt cannot read gives no buffer instead of an empty one.
    if (image.isNull()) co_return std::nullopt;
    // scaled() ignores the aspect ratio by default, so the header carries exactly the width and
    // height that were asked for.
    co_return packed(image.scaled(width, height));
  };
}

struct DrawnFace {
  QPointF centre;
  double side;
  bool eyesClosed;
};

// A group in front of a wall: heads with eyes, open or shut, above shoulders.
QImage groupPhoto(const std::vector<DrawnFace>& faces) {
  QImage image(kPhotoSize, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient wall(0, 0, 0, kPhotoSize.height());
  wall.setColorAt(0, QColor(0x6E, 0x8F, 0xB5));
  wall.setColorAt(1, QColor(0xC9, 0xB0, 0x8A));
  painter.fillRect(image.rect(), wall);
  for (const DrawnFace& f : faces) {
    // Everything on a figure is measured in r, half the side of the face box. For side 150, r is
    // 75 and the head is 120 wide and 150 high, so it fills the box from top to bottom.
    const double r = f.side / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3A, 0x4A, 0x6A));
    // The shoulders come first, so that the head covers their upper edge.
    painter.drawEllipse(f.centre + QPointF(0, r * 2.4), r * 1.6, r * 1.3);
    painter.setBrush(QColor(0xF1, 0xCF, 0xAE));
    painter.drawEllipse(f.centre, r * 0.8, r);
    painter.setBrush(QColor(0x2A, 0x1E, 0x18));
    // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock. 0 to 180
    // degrees is the upper half, which makes the hair.
    painter.drawChord(QRectF(f.centre.x() - r * 0.85, f.centre.y() - r * 1.05, r * 1.7, r * 1.1), 0, 180 * 16);
    const QPointF left = f.centre + QPointF(-r * 0.32, -r * 0.05);
    const QPointF right = f.centre + QPointF(r * 0.32, -r * 0.05);
    if (f.eyesClosed) {
      painter.setPen(QPen(QColor(0x2A, 0x1E, 0x18), 3, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(left - QPointF(r * 0.12, 0), left + QPointF(r * 0.12, 0));
      painter.drawLine(right - QPointF(r * 0.12, 0), right + QPointF(r * 0.12, 0));
    } else {
      // Open eyes use the hair's brush and the absent pen set above; a change of either before
      // this point would change the eyes too.
      painter.drawEllipse(left, r * 0.08, r * 0.1);
      painter.drawEllipse(right, r * 0.08, r * 0.1);
    }
    painter.setPen(QPen(QColor(0xA0, 0x4A, 0x48), 3, Qt::SolidLine, Qt::RoundCap));
    // From 200 degrees over a span of 140 the arc runs along the bottom of its rectangle, which
    // gives a smile.
    painter.drawArc(QRectF(f.centre.x() - r * 0.25, f.centre.y() + r * 0.3, r * 0.5, r * 0.25), 200 * 16, 140 * 16);
  }
  return image;
}

// Takes the centre, as DrawnFace does, and stores the top left corner: centre (480, 360) with side
// 150 gives x 405 and y 285. The values must repeat those of the drawn faces, or the marks miss
// the heads.
OgpFaceModel face(std::int64_t id, QPointF centre, double side, bool closedEye, double yaw) {
  OgpFaceModel model;
  model.id = id;
  model.imageId = 1;
  model.x = centre.x() - side / 2;
  model.y = centre.y() - side / 2;
  model.width = side;
  model.height = side;
  model.hasClosedEye = closedEye;
  model.headPitchDeg = 0;
  model.headYawDeg = yaw;
  model.headRollDeg = 0;
  return model;
}

// `points` is a flat list of x and y in turn, so six numbers make three points. The source matters
// to the clone stroke and stays at (0, 0) for the others.
OgpRetouchStroke stroke(int kind, std::vector<float> points, double radius, QPointF source = {}) {
  OgpRetouchStroke s;
  s.points = std::move(points);
  s.brushRadius = radius;
  s.sourceX = source.x();
  s.sourceY = source.y();
  s.hardness = 0.4;
  s.kind = kind;
  return s;
}

// Owns the photo files for as long as the overlay shows them.
class OgpPreviewScene final : public QWidget {
 public:
  explicit OgpPreviewScene(OgpRetouchTool tool) {
    const std::vector<DrawnFace> drawn{
        {{480, 360}, 150, true}, {{780, 400}, 130, false}, {{250, 420}, 110, false}, {{1000, 380}, 110, false}};
    QImage picture = groupPhoto(drawn);
    const QString path = _folder.filePath(QStringLiteral("DSC_1024.jpg"));
    picture.save(path, "JPG", 92);
    // The base the eraser brings back: the photo before a warm grade.
    QImage graded = picture;
    // Painting detaches `graded` from the image data it shares with `picture`, so the tint stays
    // out of the original.
    QPainter tint(&graded);
    tint.fillRect(graded.rect(), QColor(255, 140, 0, 70));
    tint.end();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _overlay = new OgpImageFaceOverlay(qtFileLoader(), this);
    column->addWidget(_overlay);

    OgpImageFaceOverlayInputs in;
    in.image.id = 1;
    in.image.path = path;
    in.image.width = kPhotoSize.width();
    in.image.height = kPhotoSize.height();
    in.image.starRating = 3;
    in.workBasePath = path;
    in.displayPath = path;
    in.logicalWidth = kPhotoSize.width();
    in.logicalHeight = kPhotoSize.height();
    in.previewPacked = packed(graded);
    in.faces = std::make_shared<const std::vector<OgpFaceModel>>(std::vector{
        face(1, {480, 360}, 150, true, 0),   // closed eyes
        face(2, {780, 400}, 130, false, 45), // turned aside
        face(3, {250, 420}, 110, false, 0),  // replaced
        face(4, {1000, 380}, 110, false, 0), // nothing to mark
    });
    in.replacedFaceIds = std::make_shared<const QSet<std::int64_t>>(QSet<std::int64_t>{3});
    in.strokes = std::make_shared<const std::vector<OgpRetouchStroke>>(std::vector{
        stroke(kOgpStrokeKindCloneStamp, {120, 650, 220, 690, 320, 700}, 28, {120, 560}),
        stroke(kOgpStrokeKindEraser, {600, 640, 720, 660, 840, 650}, 34),
        stroke(kOgpStrokeKindBlur, {900, 620, 1000, 700, 1100, 640}, 30),
    });
    in.tool = tool;
    // The select tool turns the highlight on and retouching off; another tool does the reverse.
    in.retouchToolActive = tool != OgpRetouchTool::select;
    in.issueHighlight = tool == OgpRetouchTool::select;
    in.canUndo = true;
    in.canRestoreToOriginal = true;
    in.canBake = true;
    in.onBake = [] {};
    in.onRestoreAll = [] {};
    in.onCompareHoldChanged = [](bool) {};
    in.onAddFaceInRegion = [](QRectF) -> QCoro::Task<> { co_return; };
    in.onIssueHighlightChanged = [](bool) -> QCoro::Task<bool> { co_return true; };
    _overlay->setInputs(std::move(in));
    // The rasters and the committed strokes arrive before the picture is taken, the highlight at its end.
    const bool ready = QTest::qWaitFor([&] {
      QThreadPool::globalInstance()->waitForDone();
      return !_overlay->rasters().memoryRaster().isNull() && !_overlay->rasters().baseRaster().isNull() &&
             !_overlay->cloneStampOverlay()->committedRenderRunning();
    }, 10000);
    if (!ready) std::fprintf(stderr, "the preview's rasters did not arrive\n");
    OgpIssueHighlightAnimator& highlight = _overlay->animator();
    // Without the jumps the picture would catch the highlight somewhere in the middle of its run.
    highlight.veil().jumpToEnd();
    highlight.trace().jumpToEnd();
    highlight.labels().jumpToEnd();
  }

 private:
  QTemporaryDir _folder;
  OgpImageFaceOverlay* _overlay = nullptr;
};

}  // namespace

std::unique_ptr<QWidget> ogpPreviewHighlightScene() { return std::make_unique<OgpPreviewScene>(OgpRetouchTool::select); }

std::unique_ptr<QWidget> ogpPreviewCloneStampScene() {
  return std::make_unique<OgpPreviewScene>(OgpRetouchTool::cloneStamp);
}

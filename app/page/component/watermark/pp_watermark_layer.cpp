/*
 * Paints a watermark in one of two ways: a grid mark is drawn directly at each paint, while a
 * tiled mark comes from a raster that a render closure draws. setParams stores the settings,
 * starts decoding a new picture and rebuilds the closure; paint and prepare then ask for the
 * raster at the size and pixel ratio shown. A decoded picture and the raster's own change signal
 * are both passed on as changed, on which the layer repaints. The raster is the painter's own or,
 * after shareRasters, one taken from the share by pattern and size.
 */
#include "page/component/watermark/pp_watermark_layer.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include "page/component/watermark/tiled_pattern_raster.h"
#include "page/component/watermark/tiled_raster_share.h"
#include "page/component/watermark/tiled_watermark_lattice.h"

namespace {

constexpr double kGridUnitCap = 56;
constexpr double kTiledUnitCap = 36;
constexpr double kStepFactorX = 1.95;
constexpr double kStepFactorY = 0.92;
constexpr double kFontSize = 12;

QFont markFont(double size, QFont::Weight weight, bool kerning) {
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  // Qt refuses pixel sizes of zero or less, so a size of 0.3, which rounds to 0, becomes 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  font.setWeight(weight);
  font.setKerning(kerning);
  return font;
}

// A text mark: wrapped lines in their line boxes, or, for marks the engine writes, one line cut to its
// inked pixels without kerning, as the engine cuts its text raster.
struct MarkText {
  QString text;
  QFont font;
  bool ink = false;
  QRectF inkRect;  // the inked pixels about the pen's origin on the baseline

  // The members are initialised in the order they are declared, and inkRect is measured from text,
  // font and ink. It therefore has to stay the last of them.
  MarkText(QString shown, const PpWatermarkLayerParams& params)
      : text(std::move(shown)),
        font(markFont(params.fontSize.value_or(kFontSize), params.textWeight.value_or(QFont::DemiBold), !params.inkBoxText)),
        ink(params.inkBoxText),
        inkRect(ink ? QFontMetricsF(font).tightBoundingRect(text) : QRectF()) {}

  QSizeF size(double wrapWidth) const {
    if (ink) return inkRect.size();
    // The height of 1e6 is in effect no limit, so only the width makes the text wrap. An ink mark
    // ignores the wrap width.
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, wrapWidth, 1e6), Qt::TextWordWrap, text).size();
  }

  void drawAt(QPainter& painter, const QRectF& box, QPointF offset) const {
    if (ink) {
      // drawText takes the pen's place on the baseline, so the ink's offset from the pen is
      // subtracted. With ink starting at (1, -9) and a box at (-20, -5) the pen goes to (-21, 4),
      // and the first inked pixels land on the box's corner.
      painter.drawText(box.topLeft() - inkRect.topLeft() + offset, text);
    } else {
      painter.drawText(box.translated(offset), Qt::TextWordWrap | Qt::AlignCenter, text);
    }
  }

  // With a soft shadow under it: black at `shadowAlpha`, spread over about `blur` units.
  void draw(QPainter& painter, const QRectF& box, const QColor& colour,
            std::optional<std::pair<double, double>> shadow) const {
    painter.setFont(font);
    if (shadow) {
      const auto [alpha, blur] = *shadow;
      QColor dark(0, 0, 0);
      // Four shifted copies overlap, so each carries a quarter of the strength: 0.4 gives 0.1
      // each, and where all four overlap about 0.34. A blur of 1.5 shifts them by 0.75, and all of
      // them sit one unit lower.
      dark.setAlphaF(static_cast<float>(alpha / 4));
      painter.setPen(dark);
      for (const QPointF offset : {QPointF(-blur / 2, 0), QPointF(blur / 2, 0), QPointF(0, -blur / 2), QPointF(0, blur / 2)})
        drawAt(painter, box, offset + QPointF(0, 1));
    }
    painter.setPen(colour);
    drawAt(painter, box, {});
  }
};

QString trimmedText(const PpWatermarkVisualConfig& config) { return config.wmText.value_or(QString()).trimmed(); }

}  // namespace

PpWatermarkPainter::PpWatermarkPainter(std::shared_ptr<AppClock> clock,
                                       std::function<QFuture<QImage>(std::function<QImage()>)> runRaster, QObject* parent)
    : QObject(parent), _clock(std::move(clock)), _runRaster(std::move(runRaster)) {}

PpWatermarkPainter::~PpWatermarkPainter() = default;

// Needs a config to be set. The result is empty without a file name, a directory or an existing
// file, and setParams then starts no decoding.
QString PpWatermarkPainter::_picturePath() const {
  const PpWatermarkVisualConfig& config = *_params.config;
  const QString file = config.wmImageFile.value_or(QString());
  if (file.isEmpty() || _params.imageDir.isEmpty()) return {};
  const QString path = QDir(_params.imageDir).filePath(file);
  return QFileInfo(path).isFile() ? path : QString();
}

// Tells when the picture must be read again. All text marks, and a missing config, share one key,
// since their wording and colour go into the pattern built by _restartPattern.
QString PpWatermarkPainter::_patternKey() const {
  if (!_params.config || !_params.config->isImage()) return QStringLiteral("text");
  return _picturePath() + QLatin1Char('#') + QString::number(_params.imageEpoch);
}

void PpWatermarkPainter::shareRasters(std::shared_ptr<TiledRasterShare> share) {
  _share = std::move(share);
  disconnect(_sharedLink);
  // The raster held belongs to the former arrangement; letting it go makes the next paint take one
  // from the new share, or _restartPattern create the painter's own.
  _raster.reset();
  _restartPattern();
}

void PpWatermarkPainter::setParams(PpWatermarkLayerParams params) {
  _params = std::move(params);
  const QString key = _patternKey();
  if (key != _key) {
    // Another picture, epoch or kind of mark: a fresh pattern.
    _key = key;
    _picture = QImage();
    _raster.reset();
    // Makes a decoding still under way outdated, so that its picture cannot replace the newer
    // choice when it finishes late.
    ++_decodeGeneration;
    if (_params.config && _params.config->isImage() && !_picturePath().isEmpty()) _decode(_picturePath());
  }
  // Runs even when the key is unchanged, because steps, rotation, text or colour may differ while
  // the decoded picture is kept.
  _restartPattern();
  Q_EMIT changed();
}

QCoro::Task<> PpWatermarkPainter::_decode(QString path) {
  QPointer<PpWatermarkPainter> self(this);
  const quint64 mine = _decodeGeneration;
  // The worker gets a copy of the path and nothing of the painter, which may be destroyed before
  // the read ends.
  QFuture<QImage> reading = QtConcurrent::run([path] { return QImage(path); });
  QImage picture = co_await reading;
  // The painter's existence is tested first, since the generation is one of its members. A file
  // that cannot be read leaves the picture null, and the mark stays undrawn.
  if (!self || mine != _decodeGeneration || picture.isNull()) co_return;
  _picture = std::move(picture);
  _restartPattern();
  Q_EMIT changed();
}

void PpWatermarkPainter::_restartPattern() {
  const std::optional<PpWatermarkVisualConfig>& config = _params.config;
  // Nothing can be tiled yet or any more. A picture still being decoded also ends here, and
  // _decode calls this again once it has arrived. The previous shared image goes too, so an old
  // mark is not shown in place of none.
  if (!config || !config->isTiled() || (config->isImage() && _picture.isNull()) ||
      (!config->isImage() && trimmedText(*config).isEmpty())) {
    disconnect(_sharedLink);
    _raster.reset();
    _render = {};
    _pattern.clear();
    _previousShared = QImage();
    return;
  }
  const double factorX = _params.tiledStepFactorX.value_or(kStepFactorX);
  const double factorY = _params.tiledStepFactorY.value_or(kStepFactorY);
  const double tile = _params.tiledUnitCap.value_or(kTiledUnitCap);
  const double rotation = _params.rotation;
  // Everything the raster is drawn from, so that painters of one share draw one raster for one pattern.
  QString pattern = QStringLiteral("%1|%2|%3|%4").arg(factorX).arg(factorY).arg(tile).arg(rotation);
  TiledPatternRaster::Render render;
  if (config->isImage()) {
    // The key holds path and epoch, so a file read again under a new epoch gets another raster in
    // the share.
    pattern += QStringLiteral("|picture|") + _key;
    // Everything is captured by value, because the closure may run on another thread after the
    // settings have changed.
    render = [picture = _picture, tile, factorX, factorY, rotation](QSize raster, QSizeF area) {
      const tiled_watermark::PictureMark mark = tiled_watermark::pictureMark(picture.size(), tile, factorX, factorY);
      QImage image(raster, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      if (mark.drawn.isEmpty()) return image;
      QPainter painter(&image);
      // Lets the lattice be drawn in area units: a raster 800 pixels wide for an area of 400 gives
      // a scale of 2.
      painter.scale(raster.width() / area.width(), raster.height() / area.height());
      const QRectF box(-mark.drawn.width() / 2, -mark.drawn.height() / 2, mark.drawn.width(), mark.drawn.height());
      tiled_watermark::drawLattice(painter, area, mark.steps, rotation,
                                   [&](QPainter& at) { at.drawImage(box, picture); });
      return image;
    };
  } else {
    const MarkText text(trimmedText(*config), _params);
    const QColor colour = QColor::fromRgba(static_cast<QRgb>(config->wmTextColor));
    const auto shadow = _params.textShadow ? std::optional(std::pair(0.4, 1.5)) : std::nullopt;
    // The text is appended after the last arg call, so a "%1" typed into the watermark is not
    // taken for a placeholder.
    pattern += QStringLiteral("|text|%1|%2|%3|%4|")
                   .arg(text.font.key())
                   .arg(colour.rgba())
                   .arg(text.ink)
                   .arg(shadow.has_value()) +
               text.text;
    render = [text, colour, shadow, tile, factorX, factorY, rotation](QSize raster, QSizeF area) {
      QImage image(raster, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      const QSizeF textSize = text.size(area.width());
      // Written as a negated comparison so that a NaN size is refused as well as zero.
      if (!(textSize.width() > 0) || !(textSize.height() > 0)) return image;
      QPainter painter(&image);
      painter.setRenderHint(QPainter::TextAntialiasing);
      painter.scale(raster.width() / area.width(), raster.height() / area.height());
      const QRectF box(-textSize.width() / 2, -textSize.height() / 2, textSize.width(), textSize.height());
      tiled_watermark::drawLattice(painter, area, tiled_watermark::textSteps(textSize, tile * 0.52, factorX, factorY),
                                   rotation, [&](QPainter& at) { text.draw(at, box, colour, shadow); });
      return image;
    };
  }
  if (_share) {
    // The share's raster for this pattern is taken at the next paint, for the area painted.
    _render = std::move(render);
    // An unchanged pattern keeps the raster it holds, so setting the same parameters again does
    // not ask the share anew.
    if (pattern != _pattern) _leaveSharedRaster();
    _pattern = std::move(pattern);
    return;
  }
  if (_raster) {
    // The object is kept and given the new drawing, so its connection to changed stays in place.
    _raster->setRender(std::move(render));
    return;
  }
  _raster = std::make_shared<TiledPatternRaster>(_clock, std::move(render), _runRaster);
  connect(_raster.get(), &TiledPatternRaster::changed, this, &PpWatermarkPainter::changed);
}

void PpWatermarkPainter::_leaveSharedRaster() {
  // An image not drawn yet does not overwrite the saved one, so after several quick changes the
  // last finished raster is still there to show.
  if (_raster && !_raster->image().isNull()) _previousShared = _raster->image();
  // Other painters may keep the shared raster alive, and its signals would otherwise go on
  // triggering repaints here.
  disconnect(_sharedLink);
  _raster.reset();
}

TiledPatternRaster* PpWatermarkPainter::_tiledRaster(QSizeF area, double devicePixelRatio) {
  if (!_share) return _raster.get();
  const QSize pixels = area.toSize();
  // Areas are compared after rounding, so 299.8 and 300.2 both count as 300 and a fractional
  // change of layout keeps the raster.
  if (_raster && pixels == _sharedArea) return _raster.get();
  _leaveSharedRaster();
  if (pixels.isEmpty()) return nullptr;
  _sharedArea = pixels;
  _raster = _share->rasterFor(_pattern + QStringLiteral("@%1").arg(devicePixelRatio), pixels, _render);
  // The link is stored so that _leaveSharedRaster can cut it without the raster being destroyed.
  _sharedLink = connect(_raster.get(), &TiledPatternRaster::changed, this, &PpWatermarkPainter::changed);
  return _raster.get();
}

void PpWatermarkPainter::_paintGridMark(QPainter& painter, const QRectF& area) const {
  const PpWatermarkVisualConfig& config = *_params.config;
  const PpGridAlignment align = ppWatermarkGridAlignment(config.wmGridIndex);
  const QRectF inset = area.adjusted(_params.edgePadding, _params.edgePadding, -_params.edgePadding, -_params.edgePadding);
  const auto placed = [&](QSizeF size) {
    // An alignment of -1, 0 or 1 takes none, half or all of the free space: a mark 100 wide in an
    // inset of 400 starts 0, 150 or 300 from its left edge.
    const double left = inset.left() + (inset.width() - size.width()) * (align.horizontal + 1) / 2;
    const double top = inset.top() + (inset.height() - size.height()) * (align.vertical + 1) / 2;
    return QRectF(QPointF(left, top), size);
  };
  const auto turned = [&](const QRectF& box, const std::function<void()>& draw) {
    painter.save();
    if (_params.rotation != 0) {
      painter.translate(box.center());
      // The parameter is in radians and QPainter turns by degrees. The two translations make the
      // box's centre the pivot.
      painter.rotate(_params.rotation * 180 / M_PI);
      painter.translate(-box.center());
    }
    draw();
    painter.restore();
  };
  if (config.isImage()) {
    if (_picture.isNull()) return;
    const double cap = _params.gridUnitCap.value_or(kGridUnitCap);
    // The engine places the picture fitted into the unit, not the unit's square, at the cell's edge.
    const QRectF box = placed(QSizeF(_picture.size()).scaled(cap, cap, Qt::KeepAspectRatio));
    turned(box, [&] {
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(box, _picture);
    });
    return;
  }
  const MarkText text(trimmedText(config), _params);
  if (text.text.isEmpty()) return;
  // The wrap width is kept at 1 or more, even when the padding uses up the whole area.
  const QRectF box = placed(text.size(std::max(1.0, inset.width())));
  const auto shadow = _params.textShadow ? std::optional(std::pair(0.45, 2.0)) : std::nullopt;
  turned(box, [&] { text.draw(painter, box, QColor::fromRgba(static_cast<QRgb>(config.wmTextColor)), shadow); });
}

const QImage* PpWatermarkPainter::_shownTiles(QSizeF area, double devicePixelRatio) {
  TiledPatternRaster* raster = _tiledRaster(area, devicePixelRatio);
  if (raster == nullptr) return nullptr;
  // With a share the rounded size is asked for, so painters whose areas differ by a fraction agree
  // on one raster size.
  raster->ensure(_share ? QSizeF(_sharedArea) : area, devicePixelRatio);
  // A shared raster for a new pattern or size shows the one before it stretched until it is drawn.
  const QImage& shown = raster->image().isNull() ? _previousShared : raster->image();
  return shown.isNull() ? nullptr : &shown;
}

// Applies the same conditions as paint. For a tiled mark the call itself requests the raster, so a
// false result can turn true after a later changed signal.
bool PpWatermarkPainter::prepare(QSizeF area, double devicePixelRatio) {
  const std::optional<PpWatermarkVisualConfig>& config = _params.config;
  if (!config || config->wmEnabled == 0 || !(config->opacity() > 0)) return false;
  if (config->isTiled()) return _shownTiles(area, devicePixelRatio) != nullptr;
  return config->isImage() ? !_picture.isNull() : !trimmedText(*config).isEmpty();
}

void PpWatermarkPainter::paint(QPainter& painter, const QRectF& area, double devicePixelRatio) {
  if (!_params.config || _params.config->wmEnabled == 0) return;
  const double opacity = _params.config->opacity();
  if (!(opacity > 0)) return;
  painter.save();
  // Multiplies with the opacity the caller has set: 0.5 on the painter and 0.6 in the settings
  // give 0.3. The surrounding save and restore hand the painter back unchanged.
  painter.setOpacity(painter.opacity() * opacity);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  if (_params.config->isTiled()) {
    if (const QImage* shown = _shownTiles(area.size(), devicePixelRatio)) {
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      // Drawn into the whole area, which also stretches a previous raster of another size to fit.
      painter.drawImage(area, *shown);
    }
  } else {
    _paintGridMark(painter, area);
  }
  painter.restore();
}

PpWatermarkLayer::PpWatermarkLayer(std::shared_ptr<AppClock> clock, PpWatermarkLayerParams params, QWidget* parent)
    : QWidget(parent), _painter(std::move(clock)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Connected before setParams, so the signal it emits already schedules the first repaint.
  connect(&_painter, &PpWatermarkPainter::changed, this, qOverload<>(&QWidget::update));
  _painter.setParams(std::move(params));
}

void PpWatermarkLayer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The area is in logical units; the pixel ratio is passed separately so that the tiled raster
  // can match the screen.
  _painter.paint(painter, QRectF(rect()), devicePixelRatioF());
}

/*
 * Keeps a rendered picture of the face in step with the slider values. setInputs compares new
 * values with the last ones and schedules a fetch; the coroutine _fetchPreview asks the controller
 * for image bytes and hands them to _showAnswer, or a text to _showFailure. Each request takes the
 * next _requestCount, and an answer is used only while its number is still the newest. The values
 * behind the shown image are stored with it, which lets _showsCurrentValues skip a needless fetch.
 */
#include "optimal_group_photo/tools/ogp_expression_edit_preview.h"

#include <QPainter>
#include <QPainterPath>
#include <QtDebug>

#include <cmath>

#include "optimal_group_photo/controller/ogp_error_text.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "page/component/common/progress_ring.h"

namespace {

constexpr double kCornerRadius = 8;
constexpr int kRingPlate = 44;
constexpr int kRingSide = 24;

}  // namespace

OgpExpressionEditPreview::OgpExpressionEditPreview(OgpProjectDetailController& controller, OgpFaceModel face,
                                                   OgpExpressionPreviewInputs inputs, std::shared_ptr<AppClock> clock,
                                                   QWidget* parent)
    : QWidget(parent), _controller(&controller), _face(std::move(face)), _inputs(inputs), _clock(std::move(clock)) {
  _ring = new ProgressRing(this);
  _ring->setObjectName(QStringLiteral("exprPreviewRing"));
  _ring->setStrokeWidth(2.5);
  _ring->setFixedSize(kRingSide, kRingSide);
  _ring->hide();
  controller.warmExpressionEditPreview(_face);
  _scheduleFetch(true);
}

// The timer goes with the widget; a request still running finds the widget gone and drops its answer.
OgpExpressionEditPreview::~OgpExpressionEditPreview() = default;

void OgpExpressionEditPreview::setInputs(OgpExpressionPreviewInputs inputs) {
  const bool controlsChanged = inputs.controls != _inputs.controls;
  const bool sharpenChanged = std::abs(inputs.faceSharpen - _inputs.faceSharpen) > kSharpenEpsilon;
  const bool released = inputs.releaseCount != _inputs.releaseCount;
  _inputs = inputs;
  // A call that changes nothing leaves a waiting timer alone, so the host may send its inputs as
  // often as it likes. A release fetches at once even when the same call brings new values.
  if (controlsChanged || sharpenChanged || released) _scheduleFetch(released);
}

void OgpExpressionEditPreview::_scheduleFetch(bool immediate) {
  // Drops a waiting timer, so each change starts the delay again: changes at 0 and 300 ms lead to
  // one fetch at 700 ms.
  _debounce.reset();
  if (immediate) {
    // The returned task is not kept; the coroutine runs on by itself.
    _fetchPreview();
    return;
  }
  _debounce = _clock->singleShot(kDebounceMs, [this] {
    // The handle is this very timer: let it go only once it has finished calling.
    const std::unique_ptr<AppTimer> fired = std::move(_debounce);
    _fetchPreview();
  });
}

bool OgpExpressionEditPreview::_showsCurrentValues() const {
  // False until a first answer has been shown, as both optionals are empty until then.
  return _shownControls && _shownSharpen && !ogpExpressionControlsDirty(_inputs.controls, *_shownControls) &&
         std::abs(*_shownSharpen - _inputs.faceSharpen) <= kSharpenEpsilon;
}

QCoro::Task<> OgpExpressionEditPreview::_fetchPreview() {
  if (_showsCurrentValues() || !_controller) co_return;
  // Copied before the wait, so that the answer is recorded with the values it was made from even
  // if the sliders move meanwhile.
  const OgpExpressionControls controls = _inputs.controls;
  const double sharpen = _inputs.faceSharpen;
  const std::uint64_t request = ++_requestCount;
  _message.reset();
  _setLoading(true);
  // The coroutine can outlive the widget: after a co_await, members may be touched only once self
  // is known to be set.
  const QPointer<OgpExpressionEditPreview> self(this);
  const QPointer<OgpProjectDetailController> controller = _controller;
  const OgpFaceModel face = _face;
  try {
    std::optional<QByteArray> bytes;
    if (ogpExpressionControlsNeedOnnxPreview(controls)) {
      auto rendering = controller->expressionEditCropPreview(face, controls, sharpen);
      bytes = co_await rendering;
    } else {
      // Without a need for rendering, a crop of the source is enough, and it depends on the crop
      // factor alone.
      auto cropping = controller->expressionEditSourceCropPreview(face, controls.values[kOgpExpressionCropFactorIndex]);
      bytes = co_await cropping;
    }
    // self is tested first because _requestCount is a member. If request 3 went out while 2 was
    // running, the answer to 2 ends here.
    if (!self || request != _requestCount) co_return;
    _showAnswer(bytes, controls, sharpen);
  } catch (const std::exception&) {
    qDebug().noquote() << QStringLiteral("表情编辑预览失败: ") + ogpErrorText(std::current_exception());
    // An outdated failure is dropped too, or it would end the loading state of the newer request.
    if (!self || request != _requestCount) co_return;
    _showFailure(QStringLiteral("预览加载失败"));
  }
}

void OgpExpressionEditPreview::_showAnswer(const std::optional<QByteArray>& bytes, const OgpExpressionControls& controls,
                                           double sharpen) {
  if (!bytes || bytes->isEmpty()) {
    _showFailure(QStringLiteral("预览生成失败"));
    return;
  }
  _imageBytes = *bytes;
  _image = QImage::fromData(_imageBytes);
  _message.reset();
  _shownControls = controls;
  _shownSharpen = sharpen;
  _setLoading(false);
}

void OgpExpressionEditPreview::_showFailure(const QString& text) {
  // An earlier image and its recorded values stay; paintEvent draws the text only when there is no
  // image.
  _message = text;
  _setLoading(false);
}

void OgpExpressionEditPreview::_setLoading(bool loading) {
  _loading = loading;
  _ring->setVisible(loading);
  update();
}

void OgpExpressionEditPreview::resizeEvent(QResizeEvent*) {
  _ring->move((width() - kRingSide) / 2, (height() - kRingSide) / 2);
}

void OgpExpressionEditPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  QPainterPath box;
  box.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  painter.setClipPath(box);
  painter.fillRect(rect(), QColor(0x1A, 0x1A, 0x1C));
  if (!_image.isNull()) {
    const QImage fill = _image.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // The scaled image covers the widget and its overhang is split evenly: 400 × 200 in a 100 ×
    // 100 widget becomes 200 × 100, drawn at x = -50.
    painter.drawImage(QPoint((width() - fill.width()) / 2, (height() - fill.height()) / 2), fill);
  } else if (!_loading && _message) {
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 140));
    painter.drawText(rect(), Qt::AlignCenter, *_message);
  }
  // While loading, the old image stays visible under a dark veil. The ring is a child widget and
  // so appears above the plate painted here.
  if (!_loading) return;
  painter.fillRect(rect(), QColor(0, 0, 0, 115));
  const QRectF plate((width() - kRingPlate) / 2.0, (height() - kRingPlate) / 2.0, kRingPlate, kRingPlate);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x22, 0x22, 0x24, 230));
  painter.drawRoundedRect(plate, 8, 8);
}

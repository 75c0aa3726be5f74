// The square preview of a face under an expression edit: the engine renders the face's crop with the
// current sliders through the detail controller. It fetches when first shown, 400 ms after the last change
// of the values, and at once when a slider is released; only the answer of the latest request is shown,
// and a request for exactly what is shown is never sent.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_face_model.h"
#include "optimal_group_photo/service/ogp_expression_controls.h"
#include "utils/app_clock.h"

class OgpProjectDetailController;
class ProgressRing;

struct OgpExpressionPreviewInputs {
  OgpExpressionControls controls;
  double faceSharpen = 0.2;
  int releaseCount = 0;  // raised by the host when a slider is released: fetch at once
};

class APP_EXPORT OgpExpressionEditPreview : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kDebounceMs = 400;
  static constexpr double kSharpenEpsilon = 1e-9;

  // Warms the engine for the face and fetches at once.
  OgpExpressionEditPreview(OgpProjectDetailController& controller, OgpFaceModel face, OgpExpressionPreviewInputs inputs,
                           std::shared_ptr<AppClock> clock, QWidget* parent = nullptr);
  ~OgpExpressionEditPreview() override;

  // New values from the sliders: a fetch 400 ms later, or at once when the release count moved.
  void setInputs(OgpExpressionPreviewInputs inputs);

  const OgpFaceModel& face() const { return _face; }
  const QByteArray& imageBytes() const { return _imageBytes; }
  bool isLoading() const { return _loading; }
  const std::optional<QString>& message() const { return _message; }
  std::uint64_t requestCount() const { return _requestCount; }
  bool hasPendingFetch() const { return _debounce != nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _scheduleFetch(bool immediate);
  bool _showsCurrentValues() const;
  QCoro::Task<> _fetchPreview();
  void _showAnswer(const std::optional<QByteArray>& bytes, const OgpExpressionControls& controls, double sharpen);
  void _showFailure(const QString& text);
  void _setLoading(bool loading);

  QPointer<OgpProjectDetailController> _controller;
  OgpFaceModel _face;
  OgpExpressionPreviewInputs _inputs;
  std::shared_ptr<AppClock> _clock;

  QByteArray _imageBytes;
  QImage _image;
  bool _loading = false;
  std::optional<QString> _message;
  std::uint64_t _requestCount = 0;
  std::unique_ptr<AppTimer> _debounce;
  // What the shown image was rendered with: the values sent with its request.
  std::optional<OgpExpressionControls> _shownControls;
  std::optional<double> _shownSharpen;
  ProgressRing* _ring = nullptr;
};

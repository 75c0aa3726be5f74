// The question before a clustering run: how strictly low-quality faces are left out and whether passers-by
// are filtered out. Each opening starts from the loosest filter and no passer-by filter; "立即分片" closes
// the dialog and then hands both choices on, "取消" (or any other way of closing) starts nothing.
#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <array>
#include <functional>

#include "app_export.h"
#include "page/component/common/content_dialog.h"

class QLabel;
class QPushButton;
class QRadioButton;

class APP_EXPORT StartClusteringConfirmDialog : public ContentDialog {
  Q_OBJECT

 public:
  using OnConfirm = std::function<void(bool filterPassersby, double faceQualityThreshold)>;

  static constexpr int kMaxWidth = 368;
  // The face quality thresholds of "宽松", "适中" and "严格", in that order.
  static constexpr std::array<double, 3> kQualityThresholds{0.1, 0.4, 0.7};

  explicit StartClusteringConfirmDialog(OnConfirm onConfirm, QWidget* parent = nullptr);

  // Opens the dialog modally over the window of `context` and completes once it has closed; `onConfirm`
  // runs after the dialog has gone, and only when the user started.
  static QCoro::Task<> ask(QWidget* context, OnConfirm onConfirm);

  double faceQualityThreshold() const { return _faceQualityThreshold; }
  bool filterPassersby() const { return _filterPassersby; }
  // Positions as shown: 宽松, 适中, 严格 and 不过滤, 过滤.
  QRadioButton* qualityButton(int position) const { return _quality.at(static_cast<std::size_t>(position)); }
  QRadioButton* passersbyButton(int position) const { return _passersby.at(static_cast<std::size_t>(position)); }
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* startButton() const { return _start; }

 private:
  std::unique_ptr<QWidget> _buildBody();
  void _restyle();

  OnConfirm _onConfirm;
  double _faceQualityThreshold = kQualityThresholds[0];
  bool _filterPassersby = false;
  std::array<QRadioButton*, 3> _quality{};
  std::array<QRadioButton*, 2> _passersby{};
  QPushButton* _cancel = nullptr;
  QPushButton* _start = nullptr;
};

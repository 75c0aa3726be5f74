#include "face_cluster/page/component/start_clustering_confirm_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "face_cluster/page/component/fc_dialog_widgets.h"

namespace {

constexpr int kSmallTextPx = 12;

QString smallTextStyle(QRgb colour) {
  return QStringLiteral("color: %1; font-size: %2px;").arg(QColor::fromRgba(colour).name(QColor::HexArgb)).arg(kSmallTextPx);
}

// A caption in the secondary colour and below it one exclusive row of options; `chosen` gets the position.
template <std::size_t N>
std::array<QRadioButton*, N> addChoice(QWidget& body, const QString& caption, const QStringList& labels,
                                       std::function<void(int)> chosen) {
  body.layout()->addWidget(fc_dialog_widgets::secondaryLabel(caption, &body, kSmallTextPx));
  const std::vector<QRadioButton*> row = fc_dialog_widgets::addRadioRow(&body, labels, std::move(chosen));
  std::array<QRadioButton*, N> buttons{};
  std::copy_n(row.begin(), N, buttons.begin());
  return buttons;
}

}  // namespace

StartClusteringConfirmDialog::StartClusteringConfirmDialog(OnConfirm onConfirm, QWidget* parent)
    : ContentDialog(parent), _onConfirm(std::move(onConfirm)) {
  setTitle(QStringLiteral("是否立即开始分片？"));
  setBody(_buildBody());
  _cancel = fc_dialog_widgets::addDialogButton(*this, QStringLiteral("取消"), app_style_names::kPlainButton);
  _start = fc_dialog_widgets::addDialogButton(*this, QStringLiteral("立即分片"), app_style_names::kFilledButton);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_start, &QPushButton::clicked, this, [this] {
    // The choices leave with the call: closing may delete the dialog.
    const OnConfirm onConfirm = _onConfirm;
    const bool filterPassersby = _filterPassersby;
    const double threshold = _faceQualityThreshold;
    DialogRoute::finishOf(this);
    if (onConfirm) onConfirm(filterPassersby, threshold);
  });
  setBounds(kMaxWidth, std::nullopt);
}

QCoro::Task<> StartClusteringConfirmDialog::ask(QWidget* context, OnConfirm onConfirm) {
  auto shown = showMyDialog(context, std::make_unique<StartClusteringConfirmDialog>(std::move(onConfirm)));
  co_await shown;
}

std::unique_ptr<QWidget> StartClusteringConfirmDialog::_buildBody() {
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  _quality = addChoice<3>(*body, QStringLiteral("过滤低质量人脸："),
                          {QStringLiteral("宽松"), QStringLiteral("适中"), QStringLiteral("严格")}, [this](int position) {
                            _faceQualityThreshold = kQualityThresholds.at(static_cast<std::size_t>(position));
                            _restyle();
                          });
  column->addSpacing(8);
  _passersby = addChoice<2>(*body, QStringLiteral("过滤路人："), {QStringLiteral("不过滤"), QStringLiteral("过滤")},
                            [this](int position) {
                              _filterPassersby = position == 1;
                              _restyle();
                            });
  _restyle();
  return body;
}

// Marks the buttons of the held values and highlights their labels.
void StartClusteringConfirmDialog::_restyle() {
  for (std::size_t index = 0; index < _quality.size(); ++index) {
    const bool chosen = kQualityThresholds[index] == _faceQualityThreshold;
    _quality[index]->setChecked(chosen);
    _quality[index]->setStyleSheet(smallTextStyle(chosen ? app_style::kText : app_style::kSecondaryText));
  }
  for (std::size_t index = 0; index < _passersby.size(); ++index) {
    const bool chosen = (index == 1) == _filterPassersby;
    _passersby[index]->setChecked(chosen);
    _passersby[index]->setStyleSheet(smallTextStyle(chosen ? app_style::kText : app_style::kSecondaryText));
  }
}

/*
 * Asks whether to start the job now and lets the user set two filters before doing so. The body
 * holds two rows of radio buttons whose clicks store a threshold and a flag in the dialog, and a
 * shared restyle step then derives every button's look from those two values. The start button
 * copies them, closes the dialog and only then hands them to the callback; the cancel button just
 * closes. The stored values, not the radio buttons, are what gets reported.
 */
#include "page/component/face_cluster/start_clustering_confirm_dialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"

namespace {

constexpr int kSmallTextPx = 12;

// HexArgb writes the colour as #AARRGGBB, a form Qt style sheets read, so a translucent colour
// keeps its alpha.
QString smallTextStyle(QRgb colour) {
  return QStringLiteral("color: %1; font-size: %2px;").arg(QColor::fromRgba(colour).name(QColor::HexArgb)).arg(kSmallTextPx);
}

// Ownership moves into the dialog with the wrapped button. The returned raw pointer is only for
// connecting signals and must not be deleted by the caller.
QPushButton* addAction(ContentDialog& dialog, const QString& text, const char* styleName) {
  auto button = std::make_unique<QPushButton>(text);
  button->setObjectName(QString::fromLatin1(styleName));
  button->setCursor(Qt::PointingHandCursor);
  QPushButton* raw = button.get();
  dialog.addAction(dialogActionSized(std::move(button)));
  return raw;
}

// A caption in the secondary colour and below it one exclusive row of options; `chosen` gets the position.
template <std::size_t N>
std::array<QRadioButton*, N> addChoice(QVBoxLayout& column, const QString& caption, const QStringList& labels,
                                       std::function<void(int)> chosen) {
  auto* captionLabel = new QLabel(caption);
  captionLabel->setStyleSheet(smallTextStyle(app_style::kSecondaryText));
  column.addWidget(captionLabel);
  auto* row = new QWidget;
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(16);
  auto* group = new QButtonGroup(row);
  std::array<QRadioButton*, N> buttons{};
  for (std::size_t index = 0; index < N; ++index) {
    auto* button = new QRadioButton(labels.at(static_cast<qsizetype>(index)), row);
    group->addButton(button, static_cast<int>(index));
    rowLayout->addWidget(button);
    // Listens to clicked, not toggled: setChecked does not emit clicked, so the restyling that
    // follows a choice cannot call back into it.
    QObject::connect(button, &QRadioButton::clicked, row, [chosen, index] { chosen(static_cast<int>(index)); });
    buttons[index] = button;
  }
  rowLayout->addStretch(1);
  column.addWidget(row);
  return buttons;
}

}  // namespace

StartClusteringConfirmDialog::StartClusteringConfirmDialog(OnConfirm onConfirm, QWidget* parent)
    : ContentDialog(parent), _onConfirm(std::move(onConfirm)) {
  setTitle(QStringLiteral("是否立即开始分片？"));
  setBody(_buildBody());
  _cancel = addAction(*this, QStringLiteral("取消"), app_style_names::kPlainButton);
  _start = addAction(*this, QStringLiteral("立即分片"), app_style_names::kFilledButton);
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
  // The labels must stay in the order of kQualityThresholds, because a button's position is used
  // directly as the index into that table.
  _quality = addChoice<3>(*column, QStringLiteral("过滤低质量人脸："),
                          {QStringLiteral("宽松"), QStringLiteral("适中"), QStringLiteral("严格")}, [this](int position) {
                            _faceQualityThreshold = kQualityThresholds.at(static_cast<std::size_t>(position));
                            _restyle();
                          });
  column->addSpacing(8);
  _passersby = addChoice<2>(*column, QStringLiteral("过滤路人："), {QStringLiteral("不过滤"), QStringLiteral("过滤")},
                            [this](int position) {
                              _filterPassersby = position == 1;
                              _restyle();
                            });
  // Runs last because it walks both button arrays; it also shows the initial values before any
  // click.
  _restyle();
  return body;
}

// Marks the buttons of the held values and highlights their labels.
void StartClusteringConfirmDialog::_restyle() {
  for (std::size_t index = 0; index < _quality.size(); ++index) {
    // Exact comparison of doubles works here because a click copies the value from this same
    // table. A held value that is not in the table would highlight no option.
    const bool chosen = kQualityThresholds[index] == _faceQualityThreshold;
    _quality[index]->setChecked(chosen);
    _quality[index]->setStyleSheet(smallTextStyle(chosen ? app_style::kText : app_style::kSecondaryText));
  }
  for (std::size_t index = 0; index < _passersby.size(); ++index) {
    // Position 1 stands for true and position 0 for false, so exactly one of the two matches.
    const bool chosen = (index == 1) == _filterPassersby;
    _passersby[index]->setChecked(chosen);
    _passersby[index]->setStyleSheet(smallTextStyle(chosen ? app_style::kText : app_style::kSecondaryText));
  }
}

/*
 * Asks how a group should be split, by mode and sensitivity, and hands the answer back through the
 * dialog route. The controls write into `_options` as they change, and the start button packs its
 * two values into a list that `show` unpacks in the same order. Cancelling finishes without a
 * value, which `show` turns into an empty optional.
 */
#include "face_cluster/page/component/fc_scene_split_confirm_dialog.h"

#include <QButtonGroup>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

#include "page/component/common/app_style.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/slider_help_icon.h"

namespace {

// The order must follow the numbers of `FcSceneSplitMode`: the index of a label is cast to the
// mode, and back to find its button.
const QString kModeLabels[] = {QStringLiteral("按全图"), QStringLiteral("按背景"), QStringLiteral("按主体")};

QPushButton* addButton(ContentDialog& dialog, const QString& text, const char* style) {
  auto button = std::make_unique<QPushButton>(text);
  button->setObjectName(QString::fromLatin1(style));
  // Taken before the move, since the button then belongs to the dialog's actions and the pointer
  // only refers to it.
  QPushButton* raw = button.get();
  dialog.addAction(dialogActionSized(std::move(button)));
  return raw;
}

}  // namespace

// Rounds the shown text only: 0.456 reads "0.46" while the stored value stays as it is.
QString fcFormatSceneSensitivity(double value) { return QString::number(value, 'f', 2); }

// Text that is no number gives nothing, while a number outside the range is pulled to its edge: "
// 1.7 " becomes 1 and "-0.2" becomes 0.
std::optional<double> fcParseSceneSensitivity(const QString& text) {
  bool isNumber = false;
  const double value = text.trimmed().toDouble(&isNumber);
  if (!isNumber) return std::nullopt;
  // With `value` as the second argument of `std::max`, a NaN compares false and ends up as 0.
  return std::min(1.0, std::max(0.0, value));
}

QString FcSceneSplitConfirmDialog::modeHelpText() {
  return QStringLiteral(
      "按全图：整张图一起看，整体感觉差不多的会分在同一组。\n"
      "按背景：排除主体干扰，背景是相似场景就会分在同一组。\n"
      "按主体：排除背景干扰，只要主体相似就会被分在同一组。");
}

FcSceneSplitConfirmDialog::FcSceneSplitConfirmDialog(const QString& title, std::shared_ptr<AppClock> clock, QWidget* parent)
    : ContentDialog(parent) {
  setTitle(title);
  setBody(_buildBody(std::move(clock)));
  _cancel = addButton(*this, QStringLiteral("取消"), app_style_names::kPlainButton);
  _start = addButton(*this, QStringLiteral("开始拆分"), app_style_names::kFilledButton);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_start, &QPushButton::clicked, this, [this] {
    // The options are read at the moment of the click. Position 0 holds the mode as an integer and
    // position 1 the sensitivity; `show` relies on this order.
    DialogRoute::finishOf(this, QVariant(QVariantList{static_cast<int>(_options.mode), _options.sensitivity}));
  });
  setBounds(kMaxWidth, std::nullopt);
}

// Title and clock are taken by value so that they live in the coroutine's own frame, whatever
// happens to the caller's copies while the dialog is open.
QCoro::Task<std::optional<FcSceneSplitOptions>> FcSceneSplitConfirmDialog::show(QWidget* context, QString title,
                                                                                std::shared_ptr<AppClock> clock) {
  auto shown = showMyDialog(context, std::make_unique<FcSceneSplitConfirmDialog>(title, std::move(clock)));
  const DialogResult result = co_await shown;
  if (!result) co_return std::nullopt;
  const QVariantList values = result->toList();
  FcSceneSplitOptions options;
  options.mode = static_cast<FcSceneSplitMode>(values.value(0).toInt());
  options.sensitivity = values.value(1).toDouble();
  co_return options;
}

// Valid only once `_buildModeRow` has filled `_modes`.
QRadioButton* FcSceneSplitConfirmDialog::modeButton(FcSceneSplitMode mode) const { return _modes[static_cast<int>(mode)]; }

std::unique_ptr<QWidget> FcSceneSplitConfirmDialog::_buildBody(std::shared_ptr<AppClock> clock) {
  auto body = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(body.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);

  auto* heading = new QWidget(body.get());
  auto* headingRow = new QHBoxLayout(heading);
  headingRow->setContentsMargins(0, 0, 0, 0);
  headingRow->setSpacing(6);
  auto* caption = new QLabel(QStringLiteral("拆分方式"), heading);
  caption->setStyleSheet(QStringLiteral("color: %1; font-size: 12pt;").arg(app_style::styleSheetColour(app_style::kSecondaryText)));
  headingRow->addWidget(caption);
  _helpMark = new SliderHelpIcon(QString(), heading);  // its tooltip is shown here: at once, and for longer
  _helpMark->installEventFilter(this);
  headingRow->addWidget(_helpMark);
  headingRow->addStretch(1);
  layout->addWidget(heading);

  // Ownership passes to `body`, as adding a widget to its layout makes it a child.
  layout->addWidget(_buildModeRow().release());

  CustomSliderConfig config;
  config.label = QStringLiteral("敏感度（敏感度越高，拆分越细）");
  config.value = _options.sensitivity;
  config.min = 0;
  config.max = 1;
  config.defaultValue = 0.5;
  config.valueFormatter = fcFormatSceneSensitivity;
  config.valueParser = fcParseSceneSensitivity;
  // Uses `_slider`, which is assigned only after the slider is constructed, so this must not run
  // before then. The clamped value goes back to the slider to keep what it shows equal to
  // `_options`.
  config.onChanged = [this](double value) {
    _options.sensitivity = std::min(1.0, std::max(0.0, value));
    _slider->setValue(_options.sensitivity);
  };
  _slider = new CustomSlider(std::move(config), std::move(clock), body.get());
  layout->addWidget(_slider);
  return body;
}

std::unique_ptr<QWidget> FcSceneSplitConfirmDialog::_buildModeRow() {
  auto row = std::make_unique<QWidget>();
  auto* layout = new QHBoxLayout(row.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  auto* group = new QButtonGroup(row.get());
  for (int index = 0; index < 3; ++index) {
    auto* button = new QRadioButton(kModeLabels[index], row.get());
    // The group makes the three choices exclusive, with the mode's number as the button id.
    group->addButton(button, index);
    layout->addWidget(button);
    _modes[index] = button;
    connect(button, &QRadioButton::clicked, this, [this, index] { _chooseMode(static_cast<FcSceneSplitMode>(index)); });
  }
  layout->addStretch(1);
  // Checking a button from code emits no `clicked`, so `_chooseMode` does not run and the colours
  // have to be set separately. That must come after the loop, as `_restyleModes` touches all three
  // buttons.
  modeButton(_options.mode)->setChecked(true);
  _restyleModes();
  return row;
}

void FcSceneSplitConfirmDialog::_chooseMode(FcSceneSplitMode mode) {
  _options.mode = mode;
  modeButton(mode)->setChecked(true);
  _restyleModes();
}

// Goes by `_options.mode`, not by the checked state, so the mode must be stored before this is
// called.
void FcSceneSplitConfirmDialog::_restyleModes() {
  for (int index = 0; index < 3; ++index) {
    const bool chosen = static_cast<int>(_options.mode) == index;
    _modes[index]->setStyleSheet(
        QStringLiteral("color: %1;").arg(app_style::styleSheetColour(chosen ? app_style::kText : app_style::kSecondaryText)));
  }
}

bool FcSceneSplitConfirmDialog::eventFilter(QObject* watched, QEvent* event) {
  // Shows the help as soon as the pointer enters the mark, without the usual tooltip delay. The
  // event still goes on to the base class, so the mark handles it as well.
  if (watched == _helpMark && event->type() == QEvent::Enter) {
    QToolTip::showText(QCursor::pos(), modeHelpText(), _helpMark, {}, kHelpShownMs);
  } else if (watched == _helpMark && event->type() == QEvent::Leave) {
    QToolTip::hideText();
  }
  return ContentDialog::eventFilter(watched, event);
}

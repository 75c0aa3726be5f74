/*
 * Asks for the seat row count and the line setting, keeping both in _answer while the dialog is
 * open. The step buttons change the count through _step, which clamps it and redraws; the check
 * box writes its state straight into _answer. The confirm button packs _answer into a variant map
 * as the route's result, and ask, which opened the dialog and awaits it, turns that map back into
 * a typed answer.
 */
#include "group_photo_roster/page/gpr_row_count_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantMap>

#include <algorithm>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"

namespace {

constexpr int kRowCountDialogWidth = 360;
constexpr int kBandHeight = 40;
constexpr int kStepButtonSide = 36;
// Both the confirm handler and ask use these keys, so writer and reader have to agree on them.
constexpr char kRowsKey[] = "rows";
constexpr char kLinesKey[] = "lines";

QPushButton* stepButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFixedSize(kStepButtonSide, kStepButtonSide);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 18px; background: rgba(255,255,255,0.08);"
                                       " border: none; border-radius: 6px; }"
                                       "QPushButton:hover { background: rgba(255,255,255,0.16); }"
                                       "QPushButton:disabled { color: rgba(255,255,255,0.25); }"));
  return button;
}

}  // namespace

// The upper limit is raised to at least 1, because std::clamp needs its low bound not to exceed
// its high one. With maxRows 0 and chosenRows 5 the limit becomes 1 and the dialog starts at 1.
GprRowCountDialog::GprRowCountDialog(GprRowCountPrompt prompt, QWidget* parent)
    : ContentDialog(parent),
      _maxRows(std::max(prompt.maxRows, 1)),
      _answer{std::clamp(prompt.chosenRows, 1, std::max(prompt.maxRows, 1)), prompt.linesOn} {
  setTitle(QStringLiteral("导入已完成"), 20);
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  // The text gives the detected count as it came, while the stepper below starts from the clamped
  // chosenRows, so the two can differ.
  auto* detected = new QLabel(QStringLiteral("当前识别共 %1 排，若与合影实际排数不符可修正：").arg(prompt.detectedRows),
                              body.get());
  detected->setWordWrap(true);
  detected->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.75); font-size: 12px; background: transparent;"));
  column->addWidget(detected);

  auto* stepper = new QHBoxLayout();
  stepper->setSpacing(8);
  _minus = stepButton(QStringLiteral("−"), body.get());
  _count = new QLabel(body.get());
  _count->setAlignment(Qt::AlignCenter);
  _count->setFixedHeight(kBandHeight);
  _count->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: 600; background: rgba(0,0,0,0.35);"
                                       " border-radius: 6px;"));
  _plus = stepButton(QStringLiteral("+"), body.get());
  stepper->addWidget(_minus);
  // The stretch of 1 gives the count label the width the two fixed-size buttons leave.
  stepper->addWidget(_count, 1);
  stepper->addWidget(_plus);
  column->addLayout(stepper);

  _lines = new QCheckBox(QStringLiteral("开启排连线检查"), body.get());
  _lines->setCursor(Qt::PointingHandCursor);
  _lines->setStyleSheet(QStringLiteral("QCheckBox { color: white; font-size: 13px; background: transparent; }"));
  column->addWidget(_lines);
  setBody(std::move(body));

  _ok = addStyledAction(QStringLiteral("好的"), app_style_names::kFilledButton);
  connect(_minus, &QPushButton::clicked, this, [this] { _step(-1); });
  connect(_plus, &QPushButton::clicked, this, [this] { _step(1); });
  connect(_lines, &QCheckBox::toggled, this, [this](bool on) { _answer.linesOn = on; });
  connect(_ok, &QPushButton::clicked, this, [this] {
    // The result carries the values held at the moment of the press; closing in another way does
    // not pass through here.
    DialogRoute::finishOf(this, QVariant(QVariantMap{{QString::fromLatin1(kRowsKey), _answer.chosenRows},
                                                     {QString::fromLatin1(kLinesKey), _answer.linesOn}}));
  });
  setBounds(kRowCountDialogWidth, std::nullopt);
  // The toggled handler is already connected, so ticking the box writes the same true back into
  // _answer. When linesOn is false the box is already unticked and no signal comes.
  _lines->setChecked(_answer.linesOn);
  _redraw();
}

void GprRowCountDialog::_step(int by) {
  // The count stays within 1 and _maxRows even if a step is asked for at either end.
  _answer.chosenRows = std::clamp(_answer.chosenRows + by, 1, _maxRows);
  _redraw();
}

void GprRowCountDialog::_redraw() {
  _count->setText(QStringLiteral("共 %1 排").arg(_answer.chosenRows));
  // Each button goes grey at its own end: with _maxRows 3, minus is off at 1 and plus at 3. With
  // _maxRows 1 both are off.
  _minus->setEnabled(_answer.chosenRows > 1);
  _plus->setEnabled(_answer.chosenRows < _maxRows);
}

QCoro::Task<std::optional<GprRowCountAnswer>> GprRowCountDialog::ask(QWidget& page, GprRowCountPrompt prompt) {
  DialogOptions options;
  options.barrierDismissible = false;
  options.dismissWithEsc = true;
  const DialogResult result = co_await showMyDialog(&page, std::make_unique<GprRowCountDialog>(prompt), options);
  // A dialog closed without the confirm button yields no map, which the caller sees as no answer
  // rather than as zero rows.
  if (!result || !result->canConvert<QVariantMap>()) co_return std::nullopt;
  const QVariantMap answer = result->toMap();
  co_return GprRowCountAnswer{answer.value(QString::fromLatin1(kRowsKey)).toInt(),
                              answer.value(QString::fromLatin1(kLinesKey)).toBool()};
}

/*
 * Lets the user choose which groups of settings to copy to the other photos. `_settings` is the
 * single source of truth: a click on a row flips one flag in it, and _redraw() then copies all
 * flags to the check boxes and the confirm button. Rows, boxes and flags sit in parallel vectors
 * filled by _buildOption(). Confirming closes the dialog first and then passes the settings to the
 * callback.
 */
#include "portrait_matting/page/pm_sync_settings_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"

namespace {

constexpr int kOptionGap = 8;
constexpr QRgb kCountGreen = 0xFF00E64B;

}  // namespace

PortraitMattingSyncSettingsDialog::PortraitMattingSyncSettingsDialog(int otherCount, OnConfirm onConfirm,
                                                                     QWidget* parent)
    : ContentDialog(parent), _onConfirm(std::move(onConfirm)) {
  setTitle(QStringLiteral("同步设置"), 20);
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kOptionGap);
  _summary = new QLabel(body.get());
  _summary->setTextFormat(Qt::RichText);
  _summary->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;")
                              .arg(app_style::styleSheetColour(app_style::kSecondaryText)));
  // Each arg() fills the lowest placeholder left, so the colour goes to %1 and the count to %2.
  // name() gives the colour without its alpha, as "#00e64b".
  _summary->setText(QStringLiteral("将当前照片的设置同步到其余 <span style=\"color: %1; font-weight: 600;\">%2</span> 张照片")
                        .arg(QColor::fromRgba(kCountGreen).name())
                        .arg(otherCount));
  column->addWidget(_summary);
  // The order of these four calls fixes the row numbers that optionCheck() takes: 0 is the
  // background, 3 the ID-photo crop.
  column->addWidget(_buildOption(QStringLiteral("背景"), &PmSyncMattingSettings::syncBackground, body.get()));
  column->addWidget(_buildOption(QStringLiteral("人物位置与缩放"), &PmSyncMattingSettings::syncSubjectLayout, body.get()));
  column->addWidget(_buildOption(QStringLiteral("边缘调整"), &PmSyncMattingSettings::syncEdgeAdjust, body.get()));
  column->addWidget(_buildOption(QStringLiteral("证件照裁切"), &PmSyncMattingSettings::syncIdPhotoCrop, body.get()));
  // Moving empties `body`, so everything that needs body.get() has to come before this.
  setBody(std::move(body));
  _cancel = addStyledAction(QStringLiteral("取消"), app_style_names::kPlainButton);
  _confirm = addStyledAction(QStringLiteral("立即同步"), app_style_names::kFilledButton);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_confirm, &QPushButton::clicked, this, [this] {
    // Repeats the condition that enables the button, so an empty choice is never handed on.
    if (!_settings.any()) return;
    // Closed before the choice is handed on; the widget itself goes only later.
    DialogRoute::finishOf(this);
    if (_onConfirm) _onConfirm(_settings);
  });
  setBounds(kMaxWidth, std::nullopt);
  // Has to follow the creation of the confirm button, which it enables or disables.
  _redraw();
}

// Makes a row for one flag, named by a pointer to member, so the same code serves every group. The
// row is a button with its own layout, and its children let the mouse through so that a click
// anywhere on it reaches the button.
QPushButton* PortraitMattingSyncSettingsDialog::_buildOption(const QString& label, bool PmSyncMattingSettings::* flag,
                                                             QWidget* parent) {
  auto* row = new QPushButton(parent);
  row->setObjectName(QStringLiteral("syncOption"));
  row->setCursor(Qt::PointingHandCursor);
  row->setFixedHeight(36);
  row->setStyleSheet(QStringLiteral("QPushButton#syncOption { background: transparent; border: none; border-radius: 6px; }"
                                    "QPushButton#syncOption:hover { background: rgba(255,255,255,0.06); }"));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(8, 0, 8, 0);
  line->setSpacing(8);
  // Mirrors the choice; the row takes the clicks.
  auto* check = new QCheckBox(row);
  check->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Without focus the box cannot be toggled by keyboard either, which would leave it out of step
  // with `_settings`.
  check->setFocusPolicy(Qt::NoFocus);
  line->addWidget(check);
  auto* text = new QLabel(label, row);
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  text->setStyleSheet(QStringLiteral("color: white; font-size: 13px; background: transparent;"));
  line->addWidget(text, 1);
  connect(row, &QPushButton::clicked, this, [this, flag] {
    _settings.*flag = !(_settings.*flag);
    _redraw();
  });
  // The three vectors must grow together: _redraw() pairs box i with flag i.
  _rows.push_back(row);
  _checks.push_back(check);
  _flags.push_back(flag);
  return row;
}

// Null for a row out of range, negative ones included; the size is cast to int so that the
// comparison stays signed.
QCheckBox* PortraitMattingSyncSettingsDialog::optionCheck(int row) const {
  return row >= 0 && row < int(_checks.size()) ? _checks[std::size_t(row)] : nullptr;
}

// Safe to call at any time after construction, as setChecked() here only mirrors the flags and no
// handler listens to the boxes.
void PortraitMattingSyncSettingsDialog::_redraw() {
  for (std::size_t i = 0; i < _checks.size(); ++i) _checks[i]->setChecked(_settings.*_flags[i]);
  _confirm->setEnabled(_settings.any());
}

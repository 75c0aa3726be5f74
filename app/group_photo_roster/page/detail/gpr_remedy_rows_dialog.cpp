#include "group_photo_roster/page/detail/gpr_remedy_rows_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "group_photo_roster/page/detail/gpr_row_stepper.h"
#include "page/component/common/dialog_route.h"

GprRemedyRowsDialog::GprRemedyRowsDialog(int placedRowCount, int faceCount, QWidget* parent) : ContentDialog(parent) {
  const int maxRows = std::clamp(faceCount, 1, kMaxRows);
  setTitle(QStringLiteral("修正总排数"));
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new QLabel(QStringLiteral("若自动识别的排数有误，可在此修正。"), body.get()));
  _stepper = new GprRowStepper(std::clamp(placedRowCount, 1, maxRows), 1, maxRows,
                               [](std::int64_t rows) { return QStringLiteral("共 %1 排").arg(rows); }, body.get());
  column->addWidget(_stepper);
  setBody(std::move(body));
  _cancel = addStyledAction(QStringLiteral("取消"), "plainButton");
  _confirm = addStyledAction(QStringLiteral("确定"), "filledButton");
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_confirm, &QPushButton::clicked, this,
          [this] { DialogRoute::finishOf(this, QVariant(int(_stepper->value()))); });
}

QCoro::Task<std::optional<int>> GprRemedyRowsDialog::ask(QWidget& page, std::unique_ptr<GprRemedyRowsDialog> dialog) {
  const DialogResult result = co_await showMyDialog(&page, std::move(dialog));
  if (!result || !result->isValid()) co_return std::nullopt;
  co_return result->toInt();
}

/*
 * Builds the frame, title, button row and star filter that the export dialogs put together. The
 * widgets keep no choices of their own: they report through callbacks, and the dialog that owns
 * the state builds them again with the new values. Closing goes through DialogRoute, starting from
 * the button row, so the row has to sit inside the dialog it closes.
 */
#include "pick_photo/page/export/pp_export_dialog_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "page/component/common/common_dialog.h"
#include "pick_photo/page/marking/pp_star_filter_bar.h"
#include "pick_photo/page/marking/pp_star_flag_buttons.h"

namespace {

QLabel* captionLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 178); font-size: 14px;"));
  return label;
}

}  // namespace

// The frame takes ownership of the body. The task ends when the common dialog's own task does, so
// a caller can wait for the closing.
QCoro::Task<> ppShowExportDialog(QWidget* context, std::unique_ptr<QWidget> body, int maxWidth, int maxHeight) {
  CommonDialogOptions options;
  options.width = maxWidth;
  options.height = maxHeight;
  options.showHeader = false;
  // Opaque dark grey, red 30, green 30, blue 32. This QColor constructor ignores the alpha byte,
  // so a translucent colour can't be given this way.
  options.backgroundColor = QColor(0xFF1E1E20);
  auto showing = showCommonDialog(context, std::make_unique<CommonDialog>(std::move(options), std::move(body)));
  co_await showing;
}

QWidget* ppExportDialogTitle(const QString& text) {
  auto* title = new QLabel(text);
  title->setObjectName(QStringLiteral("ppExportTitle"));
  title->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 600;"));
  return title;
}

// Both connections have the row as their context, so they end with it when the dialog's body is
// rebuilt.
QWidget* ppExportDialogButtons(bool exportEnabled, std::function<void()> onExport) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("取消"));
  cancel->setObjectName(QStringLiteral("ppExportCancel"));
  cancel->setFixedSize(90, 34);
  cancel->setCursor(Qt::PointingHandCursor);
  cancel->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #3A3A3D; border: none; border-radius: 4px; }"));
  QObject::connect(cancel, &QPushButton::clicked, row, [row] { DialogRoute::finishOf(row); });
  layout->addWidget(cancel);
  layout->addSpacing(12);
  auto* confirm = new QPushButton(QStringLiteral("导出"));
  confirm->setObjectName(QStringLiteral("ppExportConfirm"));
  confirm->setFixedSize(90, 34);
  confirm->setCursor(Qt::PointingHandCursor);
  // A disabled button sends no clicks, which is what keeps an export from starting with a count of
  // 0.
  confirm->setEnabled(exportEnabled);
  confirm->setStyleSheet(QStringLiteral(
      "QPushButton { color: black; background: #00E64B; border: none; border-radius: 4px; font-weight: 600; }"
      "QPushButton:disabled { color: rgba(0, 0, 0, 102); background: rgba(0, 230, 75, 77); }"));
  QObject::connect(confirm, &QPushButton::clicked, row, [onExport = std::move(onExport)] {
    if (onExport) onExport();
  });
  layout->addWidget(confirm);
  return row;
}

// Shows the given condition and never changes it. With the defaults (1 star, at least, no flag
// filter), choosing three stars calls changed with starValue 3 and the other two fields as they
// were; the panel's count stays at matchingCount until the caller builds a new panel.
QWidget* pickPhotoStarExportFilter(int matchingCount, PpStarExportCondition condition,
                                   std::function<void(PpStarExportCondition)> changed) {
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("ppStarExportFilter"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  // Copies the condition the panel was built with, lets the caller alter one field and reports the
  // result. Each handler holds that same starting condition, so the caller must rebuild the panel
  // after a report; otherwise a second choice would start from the old values and undo the first.
  const auto report = [changed, condition](auto change) {
    PpStarExportCondition next = condition;
    change(next);
    if (changed) changed(next);
  };

  auto* starRow = new QHBoxLayout;
  starRow->addWidget(captionLabel(QStringLiteral("星标：")));
  starRow->addWidget(ppStarCompareDropDown(static_cast<int>(condition.starCompare), [report](int mode) {
    report([mode](PpStarExportCondition& next) { next.starCompare = mode; });
  }));
  starRow->addSpacing(10);
  // Starts from the filter bar's look and drops the flags and the divider, which leaves the stars
  // alone. The flag row below does the reverse with a star count of 0, so the two conditions sit
  // in separate rows.
  PpStarFlagLook starsOnly = ppStarFilterLook();
  starsOnly.flags.clear();
  starsOnly.divider = false;
  starsOnly.dividerSpace = 0;
  // The last argument is the chosen flag; 0 because this row shows none. The flag buttons pass 0
  // stars for the same reason.
  auto* stars = new PpStarFlagButtons(starsOnly, static_cast<int>(condition.starValue), 0);
  stars->setObjectName(QStringLiteral("ppStarExportStars"));
  QObject::connect(stars, &PpStarFlagButtons::starsChosen, panel, [report](int value) {
    report([value](PpStarExportCondition& next) { next.starValue = value; });
  });
  starRow->addWidget(stars);
  starRow->addStretch(1);
  column->addLayout(starRow);

  auto* flagRow = new QHBoxLayout;
  flagRow->addWidget(captionLabel(QStringLiteral("旗标：")));
  PpStarFlagLook flagsOnly = ppStarFilterLook();
  flagsOnly.starCount = 0;
  auto* flags = new PpStarFlagButtons(flagsOnly, 0, static_cast<int>(condition.flagFilter));
  flags->setObjectName(QStringLiteral("ppStarExportFlags"));
  QObject::connect(flags, &PpStarFlagButtons::flagChosen, panel, [report](int value) {
    report([value](PpStarExportCondition& next) { next.flagFilter = value; });
  });
  flagRow->addWidget(flags);
  flagRow->addStretch(1);
  column->addLayout(flagRow);

  // QLabel detects the span as rich text, which colours the number alone.
  auto* count = new QLabel(QStringLiteral("符合条件：<span style=\"color:#00E64B\">%1</span> 张").arg(matchingCount));
  count->setObjectName(QStringLiteral("ppStarExportCount"));
  count->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 178); font-size: 14px;"));
  column->addWidget(count);
  return panel;
}

/*
 * Takes a press on "选好了" through to the controller. The coroutine builds a fresh view, stops on
 * the cases that cannot be confirmed, sends the user to the chooser if packages are still due, and
 * otherwise asks with a summary widget built from that same view. Because the page and controller
 * may go away during the question, both are watched through QPointers, and the controller is told
 * only after they are checked again.
 */
#include "pick_photo/page/dock/pp_pick_confirm_flow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "page/component/common/view_util_dialogs.h"
#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/page/package/pp_package_texts.h"
#include "pick_photo/service/pp_pick_quota.h"

namespace {

// The background rule is appended to the given style, so that style has to end with a semicolon.
QLabel* summaryLabel(const QString& text, const QString& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);  // package names as typed
  label->setStyleSheet(style + QStringLiteral(" background: transparent;"));
  return label;
}

void addDivider(QVBoxLayout& column, QWidget* parent) {
  column.addSpacing(12);
  auto* line = new QWidget(parent);
  line->setFixedHeight(1);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,20);"));
  column.addWidget(line);
  column.addSpacing(12);
}

}  // namespace

// The caller owns the row until it releases it into a layout. The value takes all the width left
// of the 76 px label, so values in rows of equal width line up at the right.
std::unique_ptr<QWidget> ppPickConfirmKvRow(const QString& label, const QString& value, bool emphasize) {
  auto row = std::make_unique<QWidget>();
  row->setObjectName(QStringLiteral("ppPickConfirmRow"));
  auto* layout = new QHBoxLayout(row.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* key = summaryLabel(label, QStringLiteral("color: rgba(255,255,255,128); font-size: 13pt; padding-top: 1px;"), row.get());
  key->setObjectName(QStringLiteral("ppPickConfirmRowLabel"));
  key->setFixedWidth(76);
  layout->addWidget(key);
  auto* shown = summaryLabel(value,
                       emphasize ? QStringLiteral("color: #00E64B; font-size: 16pt; font-weight: bold;")
                                 : QStringLiteral("color: rgba(255,255,255,242); font-size: 14pt; font-weight: 600;"),
                       row.get());
  shown->setObjectName(QStringLiteral("ppPickConfirmRowValue"));
  shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->addWidget(shown, 1);
  return row;
}

// Built once from the view and not updated afterwards. The package list and the amount each bring
// their own divider, so with neither the box holds just the count.
std::unique_ptr<QWidget> ppPickConfirmSummary(const PpPickDockView& view) {
  auto body = std::make_unique<QWidget>();
  body->setObjectName(QStringLiteral("ppPickConfirmSummary"));
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(
      summaryLabel(QStringLiteral("你确定真的选好了吗？"), QStringLiteral("color: rgba(255,255,255,230); font-size: 14pt;"), body.get()));
  column->addSpacing(18);

  auto* box = new QFrame(body.get());
  box->setObjectName(QStringLiteral("ppPickConfirmBox"));
  // The id selector confines the border and fill to the box; a bare rule would be inherited by the
  // labels inside it.
  box->setStyleSheet(QStringLiteral("#ppPickConfirmBox { background: rgba(255,255,255,10); border: 1px solid "
                                    "rgba(255,255,255,20); border-radius: 8px; }"));
  auto* inner = new QVBoxLayout(box);
  inner->setContentsMargins(14, 14, 14, 12);
  inner->setSpacing(0);
  // release() gives up the unique_ptr; the layout already belongs to the box, so addWidget makes
  // the box the row's owner.
  inner->addWidget(ppPickConfirmKvRow(QStringLiteral("已选张数"), QString::number(view.picked) + QStringLiteral(" 张"))
                       .release());
  if (!view.chosenPackages.empty()) {
    addDivider(*inner, box);
    inner->addWidget(summaryLabel(QStringLiteral("已选套餐"), QStringLiteral("color: rgba(255,255,255,128); font-size: 12pt;"), box));
    inner->addSpacing(10);
    for (std::size_t index = 0; index < view.chosenPackages.size(); ++index) {
      // The gap goes between packages only: three packages get two gaps of 8 px.
      if (index > 0) inner->addSpacing(8);
      const auto& package = view.chosenPackages[index];
      auto* line = new QWidget(box);
      line->setObjectName(QStringLiteral("ppPickConfirmPackage"));
      auto* lineRow = new QHBoxLayout(line);
      lineRow->setContentsMargins(0, 0, 0, 0);
      lineRow->setSpacing(12);
      auto* name = summaryLabel(QString(), QStringLiteral("color: rgba(255,255,255,230); font-size: 13pt;"), line);
      name->setObjectName(QStringLiteral("ppPickConfirmPackageName"));
      // The label is created empty because the name is fitted with the label's own font metrics,
      // for a width of 260.
      name->setText(ppTwoLineText(package.name, name->fontMetrics(), 260));
      lineRow->addWidget(name, 1);
      auto* price = summaryLabel(ppYuanText(package.priceCents), QStringLiteral("color: rgba(255,255,255,230); font-size: 13pt;"), line);
      price->setObjectName(QStringLiteral("ppPickConfirmPackagePrice"));
      lineRow->addWidget(price, 0, Qt::AlignRight | Qt::AlignTop);
      inner->addWidget(line);
    }
  }
  // With nothing to pay the row is left out rather than showing a zero amount.
  if (view.extraCents > 0) {
    addDivider(*inner, box);
    inner->addWidget(ppPickConfirmKvRow(QStringLiteral("需支付"), ppYuanText(view.extraCents), true).release());
  }
  column->addWidget(box);
  return body;
}

QCoro::Task<> ppConfirmPickWithSummaryDialog(QWidget* context, PickPhotoController& controller,
                                            std::function<QCoro::Task<>()> openChooser) {
  // Taken before the first co_await: context and controller are not owned here, and either may be
  // destroyed while the coroutine waits.
  QPointer<PickPhotoController> held(&controller);
  QPointer<QWidget> page(context);
  // The checks and the summary share this one snapshot, read from the controller now rather than
  // taken from the dock's last view.
  const PpPickDockView view = ppPickDockView(controller);
  if (view.picked == 0 || view.confirmed() || view.blocked) co_return;
  // Only the presence of a message counts here.
  if (ppPickConfirmPackageGateMessage(controller.chosenPackageIds(), view.picked, controller.settings(),
                                      controller.packages())) {
    // The client chooses first and then presses "选好了" again; the gate's text is the browser's.
    if (openChooser) {
      auto choosing = openChooser();
      co_await choosing;
    }
    // Stops even if the packages were chosen just now, so the next press starts over with a new
    // view and a new total.
    co_return;
  }
  ConfirmDialogOptions options;
  // The summary's ownership goes into the options, which are then moved into the dialog call.
  options.contentWidget = ppPickConfirmSummary(view);
  options.confirmText = QStringLiteral("确定");
  options.cancelText = QStringLiteral("再想想");
  options.maxWidth = 420;
  options.titleSize = 18;
  auto asking = ViewUtilDialogs::askConfirmation(context, QStringLiteral("确认选片"), std::move(options));
  const bool confirmed = co_await asking;
  // A page closed meanwhile confirms nothing.
  if (!confirmed || !held || !page || held->isClosed()) co_return;
  held->confirmPickFloating();  // the controller's update redraws the dock
}

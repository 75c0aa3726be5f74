/*
 * Builds the package dialog of the pick page and ties it to the controller. The controller is
 * wrapped into callbacks, from which the chooser decides at construction between the empty note
 * and the list. While the dialog is open, each change signal of the controller runs refresh, which
 * passes it on to the list, and the list reads packages and choice again through the same
 * callbacks. The chooser itself holds no package data.
 */
#include "pick_photo/page/package/pp_pick_package_chooser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "page/component/common/common_dialog.h"
#include "pick_photo/controller/pick_photo_controller.h"

PpPickPackageChooser::PpPickPackageChooser(PpPackageListSeams seams, std::optional<std::int64_t> scrollToPackageId,
                                           QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("ppPickPackageChooser"));
  // A QWidget subclass paints a style sheet background only with this attribute; without it the
  // rule below would have no effect.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#ppPickPackageChooser { background: #18181A; }"));
  setFixedSize(kWidth, kHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(this);
  header->setFixedHeight(kHeaderHeight);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(20, 0, 0, 0);
  auto* title = new QLabel(QStringLiteral("选择套餐"), header);
  title->setStyleSheet(QStringLiteral("color: white; font-size: 16pt; background: transparent;"));
  headerRow->addWidget(title, 1);
  auto* close = new QToolButton(header);
  close->setObjectName(QStringLiteral("ppPickPackageChooserClose"));
  close->setText(QStringLiteral("✕"));
  close->setCursor(Qt::PointingHandCursor);
  close->setFixedSize(kHeaderHeight, kHeaderHeight);
  close->setStyleSheet(QStringLiteral("QToolButton { color: rgba(255,255,255,128); font-size: 14pt; border: none; "
                                      "background: transparent; } QToolButton:hover { color: white; }"));
  connect(close, &QToolButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  headerRow->addWidget(close);
  column->addWidget(header);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(16, 14, 16, 16);
  // An unset callback counts as no packages, and the short circuit keeps it from being called,
  // which would throw. The check must come before seams is moved into the list below.
  const bool none = !seams.packages || seams.packages().empty();
  if (none) {
    auto* empty = new QLabel(QStringLiteral("暂无可选套餐"), this);
    empty->setObjectName(QStringLiteral("ppPickPackageChooserEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet(QStringLiteral("color: rgba(255,255,255,128); font-size: 12pt; background: transparent;"));
    body->addWidget(empty, 1);
  } else {
    _list = new PpPickUpsellPackageDialogList(std::move(seams), scrollToPackageId, this);
    body->addWidget(_list, 1);
  }
  column->addLayout(body, 1);
}

void PpPickPackageChooser::refresh() {
  if (_list) _list->refresh();
}

std::unique_ptr<CommonDialog> ppPickPackageChooserDialog(PickPhotoController& controller,
                                                         std::optional<std::int64_t> scrollToPackageId) {
  auto chooser = std::make_unique<PpPickPackageChooser>(ppPackageListSeamsOver(controller), scrollToPackageId);
  // The chooser is the receiver, so the connection ends with it and a later change cannot reach a
  // deleted widget.
  QObject::connect(&controller, &PickPhotoController::changed, chooser.get(), &PpPickPackageChooser::refresh);
  CommonDialogOptions options;
  options.width = PpPickPackageChooser::kWidth;
  options.height = PpPickPackageChooser::kHeight;
  // The chooser draws its own title row, so the frame's is off and the frame is given exactly the
  // chooser's fixed size.
  options.showHeader = false;
  options.backgroundColor = QColor(0xFF18181A);
  return std::make_unique<CommonDialog>(std::move(options), std::move(chooser));
}

QCoro::Task<> openPpPickPackageChooser(QWidget* context, PickPhotoController& controller,
                                       std::optional<std::int64_t> scrollToPackageId) {
  DialogOptions options;
  options.barrierDismissible = false;
  options.dismissWithEsc = true;
  auto showing = showCommonDialog(context, ppPickPackageChooserDialog(controller, scrollToPackageId), options);
  co_await showing;
}

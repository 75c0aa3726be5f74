#include "face_cluster/page/component/import_target_person_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "face_cluster/service/fc_background_tasks.h"
#include "face_cluster/controller/fc_project_detail_controller.h"
#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "face_cluster/page/component/fc_dialog_widgets.h"
#include "face_cluster/page/fc_detail_flow_page.h"

ImportTargetPersonDialog::ImportTargetPersonDialog(FilePickers pickers, OnImport onImport, QWidget* parent)
    : ContentDialog(parent),
      _pickers(std::move(pickers)),
      _onImport(std::move(onImport)),
      _tasks(std::make_unique<FcBackgroundTasks>()) {
  setTitle(QStringLiteral("导入目标人物"));
  setBody(_buildBody());
  _cancel = fc_dialog_widgets::addDialogButton(*this, QStringLiteral("取消"), app_style_names::kPlainButton);
  _confirm = fc_dialog_widgets::addDialogButton(*this, QStringLiteral("确定"), app_style_names::kFilledButton);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_confirm, &QPushButton::clicked, this, &ImportTargetPersonDialog::_confirmChoice);
  setBounds(kMaxWidth, std::nullopt);
  _redraw();
}

ImportTargetPersonDialog::~ImportTargetPersonDialog() = default;

FilePickerTypeGroup ImportTargetPersonDialog::photoTypes() {
  return {QStringLiteral("images"), {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}};
}

std::unique_ptr<QWidget> ImportTargetPersonDialog::_buildBody() {
  auto body = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(body.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);

  auto* hint = new QLabel(
      QStringLiteral("*目标人物是为了告诉系统需要给哪些人分片，建议给每个人导入一张正面单人照。"), body.get());
  hint->setWordWrap(true);
  hint->setStyleSheet(fc_dialog_widgets::textStyle(app_style::kAccentGreen, 12));
  layout->addWidget(hint);
  layout->addWidget(fc_dialog_widgets::secondaryLabel(QStringLiteral("目标人物照片："), body.get()));

  auto* pickRow = new QHBoxLayout;
  pickRow->setSpacing(12);
  _selection = new QLabel(body.get());
  pickRow->addWidget(_selection);
  _pick = new QPushButton(body.get());
  _pick->setObjectName(app_style_names::kPlainButton);
  _pick->setCursor(Qt::PointingHandCursor);
  connect(_pick, &QPushButton::clicked, this, [this] { _tasks->start(_pickPhotos()); });
  pickRow->addWidget(_pick);
  pickRow->addStretch(1);
  layout->addLayout(pickRow);

  layout->addWidget(fc_dialog_widgets::secondaryLabel(QStringLiteral("本次导入的照片是："), body.get()));
  const auto kinds = fc_dialog_widgets::addRadioRow(body.get(), {QStringLiteral("单人照"), QStringLiteral("合照")},
                                                    [this](int chosen) { _setSinglePersonPhoto(chosen == 0); });
  _single = kinds[0];
  _group = kinds[1];
  return body;
}

QCoro::Task<> ImportTargetPersonDialog::_pickPhotos() {
  QPointer<ImportTargetPersonDialog> self(this);
  const auto pickFiles = _pickers.pickFiles;
  auto picking = pickFiles(photoTypes());
  const QStringList picked = co_await picking;
  // An empty pick keeps the earlier choice; the dialog may have closed while the picker was open.
  if (!self || picked.isEmpty()) co_return;
  self->_selectedPaths = picked;
  self->_redraw();
}

void ImportTargetPersonDialog::_setSinglePersonPhoto(bool single) {
  _isSinglePersonPhoto = single;
  _redraw();
}

void ImportTargetPersonDialog::_confirmChoice() {
  if (_selectedPaths.isEmpty()) return;
  const QStringList paths = _selectedPaths;
  const bool single = _isSinglePersonPhoto;
  OnImport onImport = _onImport;
  DialogRoute::finishOf(this);
  if (onImport) onImport(paths, single);
}

void ImportTargetPersonDialog::_redraw() {
  const bool chosen = !_selectedPaths.isEmpty();
  _selection->setVisible(chosen);
  _selection->setText(QStringLiteral("已选择 %1 张照片").arg(_selectedPaths.size()));
  _pick->setText(chosen ? QStringLiteral("重新选择照片") : QStringLiteral("选择照片"));
  _single->setChecked(_isSinglePersonPhoto);
  _group->setChecked(!_isSinglePersonPhoto);
  _confirm->setEnabled(chosen);
}

QPointer<DialogRoute> openImportTargetPersonDialog(QWidget* context, QPointer<FcProjectDetailController> controller,
                                                   FilePickers pickers, std::function<void()> onComplete) {
  QPointer<QWidget> importContext(context);
  auto onImport = [controller, importContext, onComplete](QStringList paths, bool singlePersonPhotos) {
    if (!controller) return;
    FcBackgroundTasks tasks;
    const std::shared_ptr<FcDetailFlowPage> page = FcDetailFlowPage::over(importContext, controller->context());
    tasks.start(controller->targetImport().start(page, std::move(paths), singlePersonPhotos, onComplete));
  };
  return DialogRoute::open(context, std::make_unique<ImportTargetPersonDialog>(std::move(pickers), std::move(onImport)));
}

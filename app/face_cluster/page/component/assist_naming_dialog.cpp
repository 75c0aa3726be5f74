#include "face_cluster/page/component/assist_naming_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/progress_ring.h"
#include "face_cluster/page/component/assist_naming_shared.h"
#include "utils/app_clock.h"

namespace {

constexpr int kBusyButtonRingSide = 16;
constexpr int kProgressSteps = 1000;

QLabel* hintLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setObjectName(QString::fromLatin1(app_style_names::kDialogBody));
  return label;
}

// A filled button that shows a small turning ring at its left while busy.
QPushButton* busyButton(const QString& text, ProgressRing** ring, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(app_style_names::kFilledButton));
  button->setFixedHeight(38);
  button->setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(12, 0, 0, 0);
  *ring = new ProgressRing(button);
  (*ring)->setFixedSize(kBusyButtonRingSide, kBusyButtonRingSide);
  (*ring)->setStrokeWidth(2);
  (*ring)->hide();
  row->addWidget(*ring, 0, Qt::AlignLeft | Qt::AlignVCenter);
  row->addStretch();
  return button;
}

}  // namespace

AssistNamingDialog::Shared::Shared(std::int64_t id, FcAssistNamingDeps given)
    : projectId(id),
      deps([&given] {
        Q_ASSERT(given.clock && given.avatars);
        given.pickers = withSystemFilePickers(std::move(given.pickers));
        return std::move(given);
      }()),
      clusters(*deps.database, deps.clock),
      projects(*deps.database, deps.clock) {}

void AssistNamingDialog::Shared::showInfoBar(InfoBarSeverity severity, const QString& title,
                                             const QString& content) const {
  deps.view->showInfoBar({.content = content, .title = title, .severity = severity, .seconds = std::nullopt});
}

QString assistNamingErrorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

AssistNamingDialog::AssistNamingDialog(std::int64_t projectId, FcAssistNamingDeps deps, QWidget* parent)
    : ContentDialog(parent), _projectId(projectId), _shared(std::make_shared<Shared>(projectId, std::move(deps))) {
  setTitle(QStringLiteral("协助命名"));
  setBounds(kMaxWidth, std::nullopt);
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  column->addWidget(_buildExportSection().release());
  auto* divider = new QFrame(body.get());
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  column->addWidget(_buildImportSection().release());
  setBody(std::move(body));

  auto cancel = std::make_unique<QPushButton>(QStringLiteral("取消"));
  cancel->setObjectName(QString::fromLatin1(app_style_names::kPlainButton));
  cancel->setFixedHeight(38);
  _cancelButton = cancel.get();
  connect(_cancelButton, &QPushButton::clicked, this, &AssistNamingDialog::closeDialog);
  addAction(dialogActionSized(std::move(cancel)));
  _refresh();
}

AssistNamingDialog::~AssistNamingDialog() = default;

std::unique_ptr<QWidget> AssistNamingDialog::_buildExportSection() {
  auto section = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(section.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(hintLabel(QStringLiteral("导出头像到Excel文件，由对方在Excel中填写姓名。"), section.get()));
  _exportButton = busyButton(QStringLiteral("导出Excel"), &_exportRing, section.get());
  connect(_exportButton, &QPushButton::clicked, this, [this] { exportExcel(); });
  column->addWidget(_exportButton);
  _exportBar = new QProgressBar(section.get());
  _exportBar->setRange(0, kProgressSteps);
  _exportBar->setTextVisible(false);
  _exportBar->setFixedHeight(6);
  column->addWidget(_exportBar);
  _exportStageLabel = new QLabel(section.get());
  _exportStageLabel->setAlignment(Qt::AlignCenter);
  column->addWidget(_exportStageLabel);
  return section;
}

std::unique_ptr<QWidget> AssistNamingDialog::_buildImportSection() {
  auto section = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(section.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(hintLabel(QStringLiteral("导入已填写姓名的Excel文件，系统将批量更新人物姓名。"), section.get()));
  _importButton = busyButton(QStringLiteral("导入Excel"), &_importRing, section.get());
  connect(_importButton, &QPushButton::clicked, this, [this] { importExcel(); });
  column->addWidget(_importButton);
  return section;
}

QCoro::Task<> AssistNamingDialog::exportExcel() {
  auto running = runAssistNamingExport(QPointer<AssistNamingDialog>(this), _shared);
  co_await running;
}

QCoro::Task<> AssistNamingDialog::importExcel() {
  auto running = runAssistNamingImport(QPointer<AssistNamingDialog>(this), _shared);
  co_await running;
}

QString AssistNamingDialog::exportProgressText() const {
  const QString percent = QString::number(_exportProgress * 100, 'f', 1);
  if (_exportStage.isEmpty()) return QStringLiteral("处理中 ") + percent + u'%';
  return _exportStage + QStringLiteral(" (") + percent + QStringLiteral("%)");
}

bool AssistNamingDialog::isMounted() const {
  const DialogRoute* route = DialogRoute::of(this);
  return route != nullptr && !route->isFinished();
}

void AssistNamingDialog::closeDialog() { DialogRoute::finishOf(this); }

void AssistNamingDialog::setExportProgress(const QString& stage, double fraction) {
  if (!isMounted()) return;
  _exportStage = stage;
  _exportProgress = std::min(1.0, std::max(0.0, fraction));
  _refresh();
}

void AssistNamingDialog::setExporting(bool exporting) {
  _exporting = exporting;
  _refresh();
}

void AssistNamingDialog::setImporting(bool importing) {
  _importing = importing;
  _refresh();
}

void AssistNamingDialog::_refresh() {
  _exportButton->setEnabled(!_exporting);
  _exportButton->setText(_exporting ? QStringLiteral("导出中...") : QStringLiteral("导出Excel"));
  _exportRing->setVisible(_exporting);
  _exportBar->setVisible(_exporting);
  _exportBar->setValue(static_cast<int>(_exportProgress * kProgressSteps));
  _exportStageLabel->setVisible(_exporting);
  _exportStageLabel->setText(exportProgressText());
  _importButton->setEnabled(!_importing);
  _importButton->setText(_importing ? QStringLiteral("导入中...") : QStringLiteral("导入Excel"));
  _importRing->setVisible(_importing);
}

AssistNamingDialog* showAssistNamingDialog(QWidget* context, std::int64_t projectId, FcAssistNamingDeps deps) {
  auto dialog = std::make_unique<AssistNamingDialog>(projectId, std::move(deps));
  AssistNamingDialog* view = dialog.get();
  if (!DialogRoute::open(context, std::move(dialog))) return nullptr;
  return view;
}

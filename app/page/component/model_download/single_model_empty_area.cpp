/*
 * Builds the one widget that fits the current readiness of a page's model: a busy ring, an import
 * box, a progress panel or a download prompt. The choice is made once per call and the area does
 * not follow later changes of view, though the panel and prompt inside it listen to the download
 * service. Callbacks outlive the call, so they copy what they need from `parts` and `spec` and
 * point at the long-lived objects behind the references.
 */
#include "page/component/model_download/single_model_empty_area.h"

#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "page/component/common/progress_ring.h"
#include "page/component/model_download/centred_text_label.h"
#include "page/component/model_download/model_download_progress_panel.h"
#include "page/component/model_download/model_download_prompt.h"
#include "page/component/model_download/model_import_box.h"
#include "page/component/model_download/single_model_imports.h"
#include "page/component/model_download/single_model_readiness.h"

namespace {

const QString kCaptionStyle = QStringLiteral("color: rgba(255,255,255,140); font-size: 13px;");
const QString kAfterDownloadHint = QStringLiteral("下载完成后可导入照片（jpg,png）");

// The first-use message, "下载模型" running the page's modal download, and the hint.
void addDialogDownloadPrompt(QVBoxLayout& column, const SingleModelEmptyAreaSpec& spec, QWidget* area) {
  // The label is made without a parent; the layout gives it to the area, which then deletes it.
  column.addWidget(model_download_widgets::centredText(spec.firstUseMessage,
                                                       QStringLiteral("color: white; font-size: 14px;")),
                   0, Qt::AlignHCenter);
  column.addSpacing(16);
  auto* button = new QPushButton(QStringLiteral("下载模型"), area);
  button->setObjectName(QStringLiteral("downloadModelButton"));
  button->setIcon(area->style()->standardIcon(QStyle::SP_ArrowDown));
  button->setFixedSize(200, 40);
  button->setCursor(Qt::PointingHandCursor);
  // The function is copied into the connection, as `spec` is a reference that may end before the
  // click. The caller has checked that it is set.
  QObject::connect(button, &QPushButton::clicked, area, [download = spec.downloadInDialog] { download(); });
  column.addWidget(button, 0, Qt::AlignHCenter);
  column.addSpacing(12);
  column.addWidget(model_download_widgets::centredText(kAfterDownloadHint, kCaptionStyle), 0, Qt::AlignHCenter);
}

}  // namespace

QWidget* buildSingleModelEmptyArea(const SingleModelEmptyAreaParts& parts, const SingleModelEmptyAreaSpec& spec,
                                   QWidget* parent) {
  auto* area = new QWidget(parent);
  area->setObjectName(QStringLiteral("emptyArea"));
  auto* column = new QVBoxLayout(area);
  column->setAlignment(Qt::AlignCenter);
  switch (parts.readiness.view()) {
    case ModelReadinessView::Checking:
      column->addWidget(new ProgressRing(area), 0, Qt::AlignHCenter);
      column->addWidget(model_download_widgets::centredText(QString::fromUtf8(SingleModelReadiness::kChecking),
                                                            kCaptionStyle),
                        0, Qt::AlignHCenter);
      break;
    case ModelReadinessView::ImportBox: {
      // Created with an empty callback because the callback needs the box's own pointer; it is set
      // on the next line.
      auto* box = new ModelImportBox({}, area);
      // `&parts.imports` is the address of the imports object itself, not of a field of `parts`,
      // so it stays good after `parts` is gone.
      box->setOnRelease([box, imports = &parts.imports, keep = parts.keep](QPoint at) { imports->showMenu(box, at, keep); });
      column->addWidget(box, 0, Qt::AlignHCenter);
      column->addSpacing(16);
      column->addWidget(model_download_widgets::centredText(spec.importHint, kCaptionStyle), 0, Qt::AlignHCenter);
      break;
    }
    case ModelReadinessView::DownloadProgress:
      column->addWidget(new ModelDownloadProgressPanel(spec.downloadKey, parts.downloads, area), 0, Qt::AlignHCenter);
      break;
    case ModelReadinessView::DownloadPrompt:
      // A page with its own modal download gets a plain button; the prompt below would start the
      // service's background task instead.
      if (spec.downloadInDialog) {
        addDialogDownloadPrompt(*column, spec, area);
        break;
      }
      // The loader and the completion callback point at the readiness object, which outlives the
      // area. If a press finds nothing missing, onDownloadComplete() runs and its task goes to
      // `keep`. The button width stays at the default of 200.
      column->addWidget(new ModelDownloadPrompt(
                            ModelDownloadPromptOptions{
                                .taskId = spec.downloadKey,
                                .message = spec.firstUseMessage,
                                .hint = kAfterDownloadHint,
                                .loadMissingFiles = [readiness = &parts.readiness] { return readiness->missingFiles(); },
                                .onAlreadyComplete = [readiness = &parts.readiness,
                                                      keep = parts.keep] { keep(readiness->onDownloadComplete()); },
                            },
                            parts.downloads, area),
                        0, Qt::AlignHCenter);
      break;
  }
  // The area belongs to `parent`; with a null parent the caller has to own it.
  return area;
}

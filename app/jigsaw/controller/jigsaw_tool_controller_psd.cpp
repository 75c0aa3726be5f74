/*
 * Manages PSD templates and exports with them. The store's listing is kept in _state.psdTemplates,
 * and buildPsdTemplates turns it into selectable templates on request. Import, rename and delete
 * change the store first and then call loadPsdTemplates, so the list and the selection follow what
 * is stored. The export passes the PSD path and the photo items to _deps.exportPsdPng and saves
 * the returned PNG through saveImage.
 */
#include <QDebug>
#include <QPointer>

#include <stdexcept>

#include "jigsaw/controller/jigsaw_psd_export_items.h"
#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "service/error_format.h"
#include "utils/view_util.h"

namespace {

// Joins a stored id to its template id: meta "a" is looked for as template "psd_a". It has to
// agree with the ids that jigsawTemplateFromPsdMeta makes.
const QString kPsdPrefix = QStringLiteral("psd_");

// Returns a copy, so the caller's meta stays valid across a co_await even if the listing is
// replaced meanwhile.
std::optional<PsdTemplateMeta> metaWithId(const QList<PsdTemplateMeta>& metas, const QString& id) {
  for (const PsdTemplateMeta& meta : metas)
    if (meta.id == id) return meta;
  return std::nullopt;
}

}  // namespace

QList<JigsawTemplate> JigsawToolController::buildPsdTemplates() const {
  QList<JigsawTemplate> templates;
  for (const PsdTemplateMeta& meta : _state.psdTemplates) templates.append(jigsawTemplateFromPsdMeta(meta));
  return templates;
}

// Keeps the template with previousId if it is still listed, and otherwise takes the first one; an
// empty listing clears the selection. Both the template size and the jigsaw size go back to the
// canvas of the selected PSD.
void JigsawToolController::selectPsdTemplateAfterListing(const std::optional<QString>& previousId) {
  const QList<JigsawTemplate> templates = buildPsdTemplates();
  // Marks an SVG parse still under way as outdated, so ensureSvgParsed drops its result.
  ++_selection;
  if (templates.isEmpty()) {
    _state.selectedTemplate.reset();
    return;
  }
  _state.selectedTemplate = templates.front();
  for (const JigsawTemplate& candidate : templates)
    if (previousId && candidate.id == *previousId) _state.selectedTemplate = candidate;
  const PsdLayout* psd = _state.selectedTemplate->psd();
  _state.templateWidth = _state.jigsawWidth = psd->canvasWidth;
  _state.templateHeight = _state.jigsawHeight = psd->canvasHeight;
}

// Replaces the list with a fresh one from the store. The kind and the selected id are read after
// the wait, because the user may have changed either while the listing ran; outside kind 3 the
// selection is not touched.
QCoro::Task<> JigsawToolController::loadPsdTemplates() {
  if (!_deps.psdStore.templateFolder) co_return;  // a controller made without the PSD store
  const QPointer<JigsawToolController> alive(this);
  QList<PsdTemplateMeta> listed = co_await _psdStore.listTemplates();
  if (!alive) co_return;
  _state.psdTemplates = std::move(listed);
  if (_state.jigsawType == 3) {
    const std::optional<QString> previousId =
        _state.selectedTemplate ? std::optional<QString>(_state.selectedTemplate->id) : std::nullopt;
    selectPsdTemplateAfterListing(previousId);
  }
  notify();
}

// Imports a PSD, lists the store again and selects the new template. A parsing failure is shown in
// an info bar, while an import that yields nothing ends silently.
QCoro::Task<> JigsawToolController::importPsdTemplate() {
  const QPointer<JigsawToolController> alive(this);
  std::optional<PsdTemplateMeta> imported;
  try {
    imported = co_await _psdStore.importPsdAndParse();
  } catch (const std::exception& error) {
    if (alive)
      showInfoBar(QStringLiteral("无法导入 PSD"),
                  QStringLiteral("文件解析失败（如 CMYK 或复杂图层未支持）。可尝试在 Photoshop 中改为 RGB、合并或栅格化图层后另存。详情：") +
                      formatUserError(error));
    co_return;
  }
  if (!alive || !imported) co_return;
  co_await loadPsdTemplates();
  if (!alive) co_return;
  for (const JigsawTemplate& candidate : buildPsdTemplates()) {
    if (candidate.id != kPsdPrefix + imported->id) continue;
    // Changing the kind also starts another listing. It looks up the id selected when it finishes,
    // so the template chosen on the next line survives it.
    changeJigsawType(3);
    selectTemplate(candidate);
    break;
  }
  notify();
}

// Expects the stored id without the "psd_" prefix; an unknown id does nothing. The reload brings
// the new name into the state.
QCoro::Task<> JigsawToolController::renamePsdTemplate(QString id, QString newName) {
  const std::optional<PsdTemplateMeta> meta = metaWithId(_state.psdTemplates, id);
  if (!meta) co_return;
  const QPointer<JigsawToolController> alive(this);
  co_await _psdStore.renameTemplateDisplayName(*meta, newName);
  if (alive) co_await loadPsdTemplates();
}

// Takes the stored id as renamePsdTemplate does. If the deleted template was selected in kind 3,
// the reload moves the selection to the first one left, or clears it.
QCoro::Task<> JigsawToolController::deletePsdTemplate(QString id) {
  const std::optional<PsdTemplateMeta> meta = metaWithId(_state.psdTemplates, id);
  if (!meta) co_return;
  const QPointer<JigsawToolController> alive(this);
  co_await _psdStore.deleteTemplate(*meta);
  if (alive) co_await loadPsdTemplates();
}

QCoro::Task<> JigsawToolController::exportJigsawFastPsdPNG(int width, int height) {
  if (_state.photos.isEmpty() || !_state.hasTemplateOfType(TemplateType::psd)) co_return;
  _state.exportState = 1;
  notify();
  const QPointer<JigsawToolController> alive(this);
  try {
    // A copy, since the selection can change or be cleared while the PNG is being made.
    const PsdLayout layout = *_state.selectedTemplate->psd();
    const std::vector<bridge::PsdJigsawPhotoItem> items = jigsawPsdExportItems(_state, layout, width, height);
    const QByteArray png = co_await _deps.exportPsdPng(layout.psdPath, items, width, height);
    if (!alive) co_return;
    co_await saveImage(png, QStringLiteral("png"));
    // saveImage does not notify, so its outcome is published here.
    if (alive) notify();
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("导出PSD模板失败: ") + QString::fromUtf8(error.what());
    if (alive) endExport();
  }
}

// Without a view helper the message is dropped.
void JigsawToolController::showInfoBar(const QString& title, const QString& content) {
  if (_deps.viewUtil) _deps.viewUtil->showInfoBar(InfoBarOptions{content, title, InfoBarSeverity::Error, 5});
}

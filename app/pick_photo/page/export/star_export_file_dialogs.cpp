/*
 * Lets the user set a star and flag condition and saves the matching photos as a workbook or a
 * list of names. The two kinds share one class, and _kind settles the title, the extension and the
 * builder. The body is rebuilt from _condition on each controller change and each new choice. An
 * export asks for a path, copies the matching photos, closes the dialog and leaves the building
 * and writing to ppWriteListExport.
 */
#include "pick_photo/page/export/star_export_file_dialogs.h"

#include <QVBoxLayout>

#include "page/component/common/dialog_route.h"
#include "pick_photo/page/pp_rebuilt_part.h"
#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/page/export/pp_export_files.h"

PpStarExportFileDialog::PpStarExportFileDialog(Kind kind, PickPhotoController& controller, PpExportServices services,
                                           QWidget* parent)
    : QWidget(parent), _kind(kind), _controller(&controller), _services(std::move(services)) {
  setObjectName(QStringLiteral("ppStarExportFileDialog"));
  // Fills in the missing choosers before a click can reach _export, which calls pickSavePath
  // untested.
  _services.pickers = withSystemFilePickers(std::move(_services.pickers));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  connect(&controller, &PickPhotoController::changed, this, &PpStarExportFileDialog::_rebuild);
  _rebuild();
}

// Counts with the same query that _export runs, so the number shown is what an export would write
// if nothing changed in between. With the controller gone it shows 0 and the export button is
// disabled.
void PpStarExportFileDialog::_rebuild() {
  const int count = _controller ? static_cast<int>(_controller
                                                       ->getExportPhotos(_condition.flagFilter, _condition.starCompare,
                                                                         _condition.starValue)
                                                       .size())
                                : 0;
  auto* fresh = new QWidget;
  auto* column = new QVBoxLayout(fresh);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(18);
  column->addWidget(ppExportDialogTitle(_kind == Kind::Excel ? QStringLiteral("导出Excel") : QStringLiteral("导出TXT")));
  column->addWidget(pickPhotoStarExportFilter(count, _condition, [this](PpStarExportCondition next) {
    // Stored before the rebuild, which reads it for the new count and for the new filter panel.
    _condition = next;
    _rebuild();
  }));
  column->addStretch(1);
  column->addWidget(ppExportDialogButtons(count > 0, [this] { _export(); }));
  ppReplaceRebuilt(_body, fresh, layout());
}

// The save chooser can stay open while the dialog or the controller goes away, so both are tested
// after the wait, before the photos are read.
QCoro::Task<> PpStarExportFileDialog::_export() {
  QPointer<PpStarExportFileDialog> self(this);
  const QString extension = _kind == Kind::Excel ? QStringLiteral("xlsx") : QStringLiteral("txt");
  auto choosing = _services.pickers.pickSavePath(
      ppListExportName(QStringLiteral("星标照片_"), *_services.clock, u'.' + extension), ppListExportTypes(extension));
  const std::optional<QString> path = co_await choosing;
  // A cancelled chooser leaves the dialog open and writes nothing.
  if (!self || !self->_controller || !path || path->isEmpty()) co_return;
  const PpStarExportCondition condition = self->_condition;
  // Queried after the chooser has closed, so the latest ratings count. The photos are copied whole
  // because the list is built after the dialog has closed, when pointers into the controller's
  // data could no longer be relied on.
  std::vector<LocalPhoto> photos = copiesOfPhotos(
      self->_controller->getExportPhotos(condition.flagFilter, condition.starCompare, condition.starValue));
  // Services and kind are copied out before finishOf, since the dialog may be gone after it.
  PpExportServices services = self->_services;
  const Kind kind = self->_kind;
  DialogRoute::finishOf(self);
  // Owns its photos and refers to neither the dialog nor the controller, so it can run after both
  // are gone. The text list uses the file names alone; the workbook also takes stars, flag, tags
  // and remark.
  PpExportFileBytes bytes = [kind, photos = std::move(photos)]() -> std::expected<QByteArray, QString> {
    if (kind == Kind::Excel) return ppStarWorkbook(photos);
    QStringList names;
    for (const LocalPhoto& photo : photos) names.append(photo.fileName);
    return ppNamesText(names);
  };
  auto writing = ppWriteListExport(std::move(services), *path, std::move(bytes));
  co_await writing;
}

// The task completes when the dialog closes, which on an export is before the file is written, so
// a caller can't take its end as a sign that the file exists.
QCoro::Task<> showStarExportExcelDialog(QWidget* context, PickPhotoController& controller, PpExportServices services) {
  return ppShowExportDialogOf<StarExportExcelDialog>(context, controller, std::move(services));
}

QCoro::Task<> showStarExportTxtDialog(QWidget* context, PickPhotoController& controller, PpExportServices services) {
  return ppShowExportDialogOf<StarExportTxtDialog>(context, controller, std::move(services));
}

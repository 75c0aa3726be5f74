/*
 * Shows the upsell package form, the template form and the template dialog in the settings frame,
 * each scene holding its own sample database object. The template scenes first run a seeding
 * coroutine to its end and only then build their dialog, so that the rows are there when it reads
 * them. The template dialog may still be loading when its scene is returned;
 * ppLoadedTemplateDialog takes such a scene and runs the event loop until loading ends or five
 * seconds have passed.
 */
#include "pp_package_form_gallery_scenes.h"

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include "gallery_run_to_end.h"
#include "pick_photo/data/pp_upsell_template_repository.h"
#include "pick_photo/page/package/pp_package_owner.h"
#include "pick_photo/page/package/pp_upsell_package_form_dialog.h"
#include "pick_photo/page/settings/pp_settings_frame.h"
#include "pick_photo/page/templates/pp_upsell_template_dialog.h"
#include "pick_photo/page/templates/pp_upsell_template_form_dialog.h"
#include "pp_sample_database.h"

namespace {

// Wraps the content in the frame and makes it fill the scene without margins. Ownership passes
// from the content to the frame and on to the scene. Call it once per scene, since a widget can
// have only one layout.
void showInFormFrame(QWidget* scene, int width, int height, std::unique_ptr<QWidget> content) {
  auto* layout = new QVBoxLayout(scene);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ppSettingsFrame(width, height, std::move(content)).release());
}

class PpPackageFormScene final : public QWidget {
 public:
  PpPackageFormScene() {
    // The package is filled in by hand and not inserted into the database here; only the list of
    // packages comes from there.
    PpUpsellPackageFields package;
    package.id = 1;
    package.name = QStringLiteral("十张精修 送相册");
    package.photoCount = 10;
    package.services = {QStringLiteral("精修"), QStringLiteral("相册"), QStringLiteral("放大 24 寸")};
    package.priceCents = 59900;
    package.strikePriceCents = 79900;
    package.isRequired = 1;
    showInFormFrame(this, PpUpsellPackageFormDialog::kWidth, PpUpsellPackageFormDialog::kMaxHeight,
                    std::make_unique<PpUpsellPackageFormDialog>(PpPackageFormDeps{
                        .packages = ppPresetPackages(_sample.database(), 1),
                        .existing = package,
                        .allowMulti = false,
                        .onSaved = {},
                        .view = nullptr,
                    }));
  }

 private:
  // Ready before the constructor's body runs, which already passes its database to the form.
  PpSampleDatabase _sample;
};

// Two categories and three templates; the categories as listed.
QCoro::Task<> seedTemplates(AppDatabase& database, std::vector<PpUpsellTemplateCategory>& categories) {
  PpUpsellTemplateRepository templates(database);
  // The new category's id is kept because two of the templates below are filed under it. The
  // categories go in first for that reason.
  const std::int64_t wedding = co_await templates.insertCategory(QStringLiteral("婚礼"));
  co_await templates.insertCategory(QStringLiteral("写真"));
  const QStringList albums{QStringLiteral("精修"), QStringLiteral("相册")};
  const QStringList enlarged{QStringLiteral("放大 24 寸")};
  co_await templates.insertTemplate(wedding, QStringLiteral("婚礼十张 送相册"), 10, 59900, albums, 79900);
  // The sparse case: no category, no services and no strike price, with a price of 12050 cents,
  // that is 120.50.
  co_await templates.insertTemplate(std::nullopt, QStringLiteral("加五张"), 5, 12050, QStringList(), std::nullopt);
  // A strike price of 0 stands beside the absent one above, so both cases occur in the list.
  co_await templates.insertTemplate(wedding, QStringLiteral("全家福"), 3, 29900, enlarged, 0);
  // Read last, so that the list holds both new categories. It is written through the caller's
  // reference, which must stay valid until the coroutine has ended.
  categories = co_await templates.listCategories();
}

class PpTemplateDialogScene final : public QWidget {
 public:
  explicit PpTemplateDialogScene(bool picker) {
    std::vector<PpUpsellTemplateCategory> categories;
    // The list is needed here only as the coroutine's output; the dialog is given the database
    // instead.
    galleryRunToEnd(seedTemplates(_sample.database(), categories));
    showInFormFrame(this, picker ? PpUpsellTemplateDialog::kPickerWidth : PpUpsellTemplateDialog::kManagerWidth,
                    PpUpsellTemplateDialog::kMaxHeight,
                    std::make_unique<PpUpsellTemplateDialog>(_sample.database(), picker, nullptr));
  }

 private:
  PpSampleDatabase _sample;
};

class PpTemplateFormScene final : public QWidget {
 public:
  PpTemplateFormScene() {
    std::vector<PpUpsellTemplateCategory> categories;
    galleryRunToEnd(seedTemplates(_sample.database(), categories));
    PpUpsellTemplate tpl;
    // Repeats the details of the first seeded template, so the form opens filled in as for an
    // edit.
    tpl.id = 1;
    // front() on an empty list is undefined, hence the test, which leaves the template without a
    // category. The id is taken before the list is moved into the form below.
    tpl.categoryId = categories.empty() ? std::nullopt : std::optional<std::int64_t>(categories.front().id);
    tpl.name = QStringLiteral("婚礼十张 送相册");
    tpl.photoCount = 10;
    tpl.services = {QStringLiteral("精修"), QStringLiteral("相册")};
    tpl.priceCents = 59900;
    tpl.strikePriceCents = 79900;
    showInFormFrame(this, PpUpsellTemplateFormDialog::kWidth, PpUpsellTemplateFormDialog::kMaxHeight,
                    std::make_unique<PpUpsellTemplateFormDialog>(PpTemplateFormDeps{
                        .database = _sample.database(),
                        .categories = std::move(categories),
                        .existing = tpl,
                        .onSaved = {},
                        .view = nullptr,
                    }));
  }

 private:
  PpSampleDatabase _sample;
};

}  // namespace

std::unique_ptr<QWidget> ppPackageFormScene() { return std::make_unique<PpPackageFormScene>(); }

std::unique_ptr<QWidget> ppTemplateManagerScene() { return std::make_unique<PpTemplateDialogScene>(false); }

std::unique_ptr<QWidget> ppTemplatePickerScene() { return std::make_unique<PpTemplateDialogScene>(true); }

QWidget* ppLoadedTemplateDialog(QWidget& shown) {
  // Searches the whole tree below the scene. If there is no such dialog, the pointer is null and
  // the wait is skipped.
  auto* dialog = shown.findChild<PpUpsellTemplateDialog*>();
  QElapsedTimer waited;
  waited.start();
  while (dialog && dialog->isLoading() && waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  }
  // Delivers what loading has left in the queue, such as layout requests, before the picture is
  // taken.
  QCoreApplication::sendPostedEvents();
  // Returns the scene it was given, not the dialog, so the frame is in the picture too.
  return &shown;
}

std::unique_ptr<QWidget> ppTemplateFormScene() { return std::make_unique<PpTemplateFormScene>(); }

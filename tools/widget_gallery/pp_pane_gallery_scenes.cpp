/*
 * Builds widgets of the client selection module over sample data and waits until they are ready to
 * be pictured. A scene that reads stored data owns its own temporary database, runs a seeding
 * coroutine to its end in the constructor, and only then creates the real dialog, section or pane
 * on top. Other scenes hand plain structs straight to the widget. Several of the widgets go on
 * loading after construction, so a companion function takes the shown scene, finds the widget in
 * it and runs the event loop until loading is over. Database, event bus and controller are members
 * of the scene, so they live as long as it does.
 */
#include "pp_pane_gallery_scenes.h"

#include <qcoro/qcorotask.h>

#include <QAbstractAnimation>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "data/app_database.h"
#include "gallery_run_to_end.h"
#include "pp_sample_database.h"
#include "pick_photo/controller/pp_project_controller.h"
#include "pick_photo/data/pp_image_repository.h"
#include "pick_photo/data/pp_project_upsell_package_repository.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/page/pane/pp_create_project_dialog.h"
#include "pick_photo/page/pane/pp_project_pane.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "page/component/common/common_dialog.h"
#include "pick_photo/data/pp_global_default_upsell_package_repository.h"
#include "pick_photo/page/package/pp_package_settings_section.h"
#include "pick_photo/page/package/pp_upsell_package_tile.h"
#include "pick_photo/page/presets/pp_pick_preset_editor.h"
#include "pick_photo/page/presets/pp_pick_preset_manager_dialog.h"
#include "pick_photo/page/settings/pp_setting_dialog.h"
#include "pick_photo/page/settings/pp_settings_frame.h"
#include "pick_photo/page/settings/pp_settings_tab_bar.h"
#include "pick_photo/page/watermark/pp_watermark_settings_section.h"
#include "server/server.h"
#include "utils/app_clock.h"
#include "utils/app_documents_path.h"
#include "utils/event_bus.h"

namespace {

// One project to seed: `photos` is the number of images generated for it, and `phase` is stored as
// its pick phase without any check.
struct SampleProject {
  QString name;
  int photos;
  std::int64_t phase;
};

// Takes the sample, the root and the photo function by value, since a coroutine keeps its own
// copies in its frame across each co_await. The database is held by reference and has to outlive
// the task.
QCoro::Task<> seedPpProject(AppDatabase& database, SampleProject sample, QString root,
                            std::function<QImage(QSize)> photo) {
  PpProjectRepository projects(database);
  PpImageRepository images(database);
  const QString folder = root + u'/' + sample.name;
  QDir().mkpath(folder);
  // Comes before the images, because their rows carry the id it returns.
  const std::int64_t id = co_await projects.createProject(sample.name, folder, std::nullopt);
  for (int i = 0; i < sample.photos; ++i) {
    PpImage image;
    image.projectId = id;
    image.name = QStringLiteral("%1.jpg").arg(i);
    image.path = folder + u'/' + image.name;
    // Gives the photos distinct, rising times: 0.jpg gets 1, 1.jpg gets 2, and so on.
    image.createdAt = i + 1;
    // The width grows with the index while the height stays at 360, so five photos run from 480 x
    // 360 to 720 x 360 and the cards meet several aspect ratios. The image is on disk before its
    // row exists.
    photo(QSize(480 + 60 * i, 360)).save(image.path);
    co_await images.insertImage(image);
  }
  // Runs after the loop, when the rows of all the project's images are in.
  co_await projects.updateProjectStats(id);
  co_await projects.updatePickPhase(id, sample.phase);
}


// Owns the sample database and the list controller for as long as the pane shows.
class PpProjectPaneScene final : public QWidget {
 public:
  // An empty `photo` function skips the seeding altogether, which leaves the database without
  // sample projects.
  explicit PpProjectPaneScene(const std::function<QImage(QSize)>& photo) {
    if (photo) {
      // The photo counts cover none, one, two, three and five, so a card is seen at several
      // degrees of filling. The last entry adds a long name with spaces, which also becomes its
      // folder name.
      const std::vector<SampleProject> samples{{QStringLiteral("空项目"), 0, 0},
                                               {QStringLiteral("单张"), 1, 1},
                                               {QStringLiteral("两张"), 2, 2},
                                               {QStringLiteral("三张"), 3, 3},
                                               {QStringLiteral("婚礼外景 第一天 上午 五张照片"), 5, 2}};
      for (const SampleProject& sample : samples) {
        // Runs one project to its end before the next begins, so they are created in the order of
        // the list.
        galleryRunToEnd(seedPpProject(_sample.database(), sample, _sample.root(), photo));
      }
    }
    // Made after the seeding, so that what it loads from onInit on already includes the sample
    // projects.
    _controller = std::make_unique<PpProjectController>(
        PpProjectControllerDeps{.database = _sample.database(), .events = _events, .clock = systemAppClock(), .debugLog = {}});
    _controller->onInit();
    // Lets the controller finish the work onInit began before the pane is built over it.
    galleryRunToEnd(_controller->idle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The pane is a child of the scene, but `_pane` is kept too, since the destructor has to
    // delete it ahead of the other children's usual time.
    _pane = new PpProjectPane(
        PpProjectPaneDeps{
            .controller = _controller.get(),
            .database = &_sample.database(),
            .events = &_events,
            .clock = systemAppClock(),
            .server = nullptr,
            .view = nullptr,
            .retouchPresets = {},
            .pickFolder = {},
            .isTopmost = {},
            .debugLog = {},
            .hooks = {},
        },
        this);
    layout->addWidget(_pane);
  }
  // QWidget deletes its children only after the members of this class are gone, so leaving the
  // pane to it would let the pane outlive the controller, bus and database it was given. The
  // controller is then run until idle before it is closed, so that work still under way ends while
  // the database is open.
  ~PpProjectPaneScene() override {
    delete _pane;  // before the controller it reads
    galleryRunToEnd(_controller->idle());
    _controller->onClose();
  }

 private:
  // Members are destroyed in reverse order, so the database declared first outlives the bus and
  // the controller that use it.
  PpSampleDatabase _sample;
  EventBus _events;
  std::unique_ptr<PpProjectController> _controller;
  PpProjectPane* _pane = nullptr;
};

// A settings dialog's content in its frame, filling the scene.
void showInSettingsFrame(QWidget* scene, int width, int height, std::unique_ptr<QWidget> content) {
  // The frame is released to the layout, which makes it a child of `scene`; from then on the scene
  // deletes it.
  auto* layout = new QVBoxLayout(scene);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ppSettingsFrame(width, height, std::move(content)).release());
}

// The settings dialog of a project made from the default preset, with tags, in its frame.
class PpSettingDialogScene final : public QWidget {
 public:
  // Seeding has to end first, because the dialog receives `_projectId` by value and would
  // otherwise be opened for project 0. The frame starts at the loading height;
  // ppSettingDialogOnTab later waits for the loaded height.
  PpSettingDialogScene() {
    galleryRunToEnd(seed());
    showInSettingsFrame(this, PpSettingDialog::kWidth, PpSettingDialog::kLoadingHeight,
                        std::make_unique<PpSettingDialog>(PpSettingDialogDeps{.database = _sample.database(),
                                                                              .events = &_events,
                                                                              .afterProjectStructureChange = {},
                                                                              .view = nullptr,
                                                                              .ask = {},
                                                                              .pickPng = {}},
                                                          _projectId, [] {}));
  }

 private:
  QCoro::Task<> seed() {
    PpSettingsRepository settings(_sample.database());
    // Has to come before the project's settings are made, since those are taken from the default
    // preset.
    co_await settings.ensureDefaultPickPresetIfEmpty();
    PpProjectRepository projects(_sample.database());
    const QString folder = _sample.root() + QStringLiteral("/写真");
    QDir().mkpath(folder);
    _projectId = co_await projects.createProject(QStringLiteral("写真"), folder, std::nullopt);
    PpProjectSettings made = co_await settings.createProjectSettingsFromDefaultPickPreset(_projectId);
    // From here the values taken from the preset are overwritten in memory; they count for the
    // dialog only once updateProjectSettings has stored them, as the dialog is given just the
    // database and the project id.
    made.pickMode = 0;
    made.statusTags = 1;
    made.tags = QStringLiteral("精修,放大,黑白,换背景");
    made.wmEnabled = 1;
    made.wmOpacity = 80;
    made.wmText = QStringLiteral("样片 仅供选片");
    made.baseSelectableCount = 30;
    made.upsellEnabled = 1;
    made.upsellPerPhotoExtra = 2500;
    co_await settings.updateProjectSettings(made);
    PpProjectUpsellPackageRepository packages(_sample.database());
    PpProjectUpsellPackage album;
    album.projectId = _projectId;
    album.name = QStringLiteral("十张精修 送相册");
    album.photoCount = 10;
    album.services = {QStringLiteral("精修"), QStringLiteral("相册")};
    // Prices are in cents: 59900 is 599.00, against a strike price of 799.00.
    album.priceCents = 59900;
    album.strikePriceCents = 79900;
    album.isRequired = 1;
    co_await packages.insert(album);
    // The plain counterpart to the first package: services, strike price and the required flag
    // keep their defaults. Its 12050 cents are 120.50, a price that isn't a whole amount.
    PpProjectUpsellPackage five;
    five.projectId = _projectId;
    five.name = QStringLiteral("加五张");
    five.photoCount = 5;
    five.priceCents = 12050;
    five.sortOrder = 1;
    co_await packages.insert(five);
  }

  PpSampleDatabase _sample;
  EventBus _events;
  // Set by seed() and read right after it by the constructor.
  std::int64_t _projectId = 0;
};

// The preset manager over three presets, one with a name too long for its row, the default selected.
class PpPresetManagerScene final : public QWidget {
 public:
  // Seeds before the manager is built, so that the presets are stored by the time it reads them.
  // The frame has the waiting height here, as the manager still has to load.
  PpPresetManagerScene() {
    galleryRunToEnd(seed());
    showInSettingsFrame(this, PpPickPresetManagerDialog::kWidth, PpPickPresetManagerDialog::kWaitingHeight,
                        std::make_unique<PpPickPresetManagerDialog>(
                            PpPickPresetManagerDeps{.database = _sample.database(), .view = nullptr, .pickPng = {}}));
  }

 private:
  QCoro::Task<> seed() {
    PpSettingsRepository settings(_sample.database());
    co_await settings.ensureDefaultPickPresetIfEmpty();
    // Creation takes only a name, so the tags are set on the returned preset and stored with a
    // second call. The long name is there to overflow its row.
    PpPickPreset outdoor = co_await settings.createEmptyPickPreset(QStringLiteral("婚礼外景 第一天上午 全部精修"));
    outdoor.statusTags = 1;
    outdoor.tags = QStringLiteral("精修,放大");
    co_await settings.updatePickPreset(outdoor);
    // Stays as it was created, so that the list also holds a preset without edits.
    co_await settings.createEmptyPickPreset(QStringLiteral("写真"));
  }

  PpSampleDatabase _sample;
};

// The watermark panel of a project, switched on with a text mark in the centre cell.
class PpWatermarkSectionScene final : public QWidget {
 public:
  PpWatermarkSectionScene() {
    // The settings exist only in memory: no project with id 1 is stored, and the panel works on
    // this shared object. The shared pointer keeps it alive after the constructor returns.
    auto settings = std::make_shared<PpProjectSettings>();
    settings->projectId = 1;
    settings->wmEnabled = 1;
    settings->wmOpacity = 80;
    settings->wmText = QStringLiteral("样片 仅供选片");
    setStyleSheet(QStringLiteral("background: #18181A;"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(PpWatermarkSettingsSection::forProject(settings, QStringLiteral("写真"),
                                                             PpWatermarkSectionDeps{.onChanged = {},
                                                                                    .onWatermarkImageChanged = {},
                                                                                    .view = nullptr,
                                                                                    .pickPng = {},
                                                                                    .clock = {}})
                          .release());
  }

 private:
  // As a member it registers its documents root before the constructor body runs, and so before
  // the panel is built.
  PpSampleDatabase _sample;  // the documents root the watermark folder is found in
};

// The package tab of the default preset with upsell on and two packages, one required.
class PpPackageSectionScene final : public QWidget {
 public:
  PpPackageSectionScene() {
    galleryRunToEnd(seed());
    // The name has to match the selector in the sheet below. The selector keeps the background on
    // the scene itself; without one it would cascade onto the controls of the section.
    setObjectName(QStringLiteral("packageScene"));
    setStyleSheet(QStringLiteral("#packageScene { background: #18181A; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    auto section = PpPackageSettingsSection::forPickPreset(_sample.database(), _preset,
                                                           PpPackageSectionDeps{.onChanged = {}, .view = nullptr});
    // Taken before release() empties the unique pointer. The layout makes the section a child of
    // the scene, so `_section` owns nothing.
    _section = section.get();
    layout->addWidget(section.release());
  }
  PpPackageSettingsSection* section() const { return _section; }

 private:
  QCoro::Task<> seed() {
    PpSettingsRepository settings(_sample.database());
    co_await settings.ensureDefaultPickPresetIfEmpty();
    // The result is dereferenced without a test, which relies on the call above having made sure
    // that a default preset exists.
    _preset = std::make_shared<PpPickPreset>(*co_await settings.getDefaultPickPreset());
    // These edits are not written back. The section sees them because it is given this same shared
    // object, while the packages below do go into the database, where the section reads them.
    _preset->baseSelectableCount = 30;
    _preset->upsellEnabled = 1;
    _preset->upsellPerPhotoExtra = 2500;
    PpGlobalDefaultUpsellPackageRepository packages(_sample.database());
    PpGlobalDefaultUpsellPackage chosen;
    // Ties the package to the preset; packages of a preset are stored in their own table and not
    // inside it.
    chosen.pickPresetId = _preset->id;
    chosen.name = QStringLiteral("十张精修 送相册");
    chosen.photoCount = 10;
    chosen.services = {QStringLiteral("精修"), QStringLiteral("相册")};
    chosen.priceCents = 59900;
    chosen.strikePriceCents = 79900;
    chosen.isRequired = 1;
    co_await packages.insert(chosen);
    PpGlobalDefaultUpsellPackage more;
    more.pickPresetId = _preset->id;
    more.name = QStringLiteral("加五张");
    more.photoCount = 5;
    more.priceCents = 12050;
    more.sortOrder = 1;
    co_await packages.insert(more);
  }

  PpSampleDatabase _sample;
  std::shared_ptr<PpPickPreset> _preset;
  PpPackageSettingsSection* _section = nullptr;
};

}  // namespace

std::unique_ptr<QWidget> ppPackageSectionScene() { return std::make_unique<PpPackageSectionScene>(); }

namespace {

// An upper limit and not a delay: galleryWaitUntil returns at the first check that holds.
constexpr qint64 kGalleryWaitMs = 20000;

// Runs events until `ready` holds, for twenty seconds at most (a count of turns is no measure: a turn lasts
// only until the next event, and a busy machine reads the database slowly); whether it came to hold.
bool galleryWaitUntil(const std::function<bool()>& ready) {
  // Checks at least once more after the time is up, so even a condition met at the very end counts
  // as met.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < kGalleryWaitMs) {
    // Delivers posted events, such as pending layout requests, before the condition is read, so
    // that a test of sizes or visibility sees the current state.
    QCoreApplication::sendPostedEvents();
    if (ready()) return true;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  }
  // The last processEvents may have brought the condition about just as the time ran out, so it is
  // tested a final time.
  QCoreApplication::sendPostedEvents();
  return ready();
}

}  // namespace

QWidget* ppLoadedPackageSection(QWidget& shown) {
  // Without a section in `shown` the loop is skipped. The same widget comes back in every case,
  // also when the 500 passes are used up, so the result does not tell whether loading ended.
  auto* section = shown.findChild<PpPackageSettingsSection*>();
  for (int i = 0; section && section->isLoading() && i < 500; ++i) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  }
  // Delivers what the finished loading posted, such as layout requests, before the caller pictures
  // the widget.
  QCoreApplication::sendPostedEvents();
  return &shown;
}

std::unique_ptr<QWidget> ppWatermarkSectionScene() { return std::make_unique<PpWatermarkSectionScene>(); }

// Needs no database: the tiles get their fields directly.
std::unique_ptr<QWidget> ppUpsellPackageTilesScene() {
  auto scene = std::make_unique<QWidget>();
  scene->setObjectName(QStringLiteral("tilesScene"));
  scene->setStyleSheet(QStringLiteral("#tilesScene { background: #18181A; }"));
  auto* column = new QVBoxLayout(scene.get());
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(10);
  // Fills every optional part of a tile, while `plain` below sets only name, count and price, so
  // the two show the fullest and the barest card.
  PpUpsellPackageFields chosen;
  chosen.name = QStringLiteral("十张精修 送相册");
  chosen.photoCount = 10;
  chosen.services = {QStringLiteral("精修"), QStringLiteral("相册"), QStringLiteral("放大")};
  chosen.priceCents = 59900;
  chosen.strikePriceCents = 79900;
  chosen.isRequired = 1;
  chosen.isRecommended = 1;
  PpUpsellPackageFields plain;
  plain.name = QStringLiteral("加五张");
  plain.photoCount = 5;
  plain.priceCents = 12050;
  for (const PpUpsellPackageFields* package : {&chosen, &plain}) {
    // The empty actions leave the tiles without handlers. Each tile copies or reads its fields
    // from a local that lives until the function returns.
    column->addWidget(new PpUpsellPackageTile(*package, PpUpsellPackageTileActions{}, scene.get()));
  }
  // Takes up the spare height, so the tiles stay together at the top.
  column->addStretch(1);
  return scene;
}

std::unique_ptr<QWidget> ppSettingDialogScene() { return std::make_unique<PpSettingDialogScene>(); }

std::unique_ptr<QWidget> ppPresetManagerScene() { return std::make_unique<PpPresetManagerScene>(); }

QWidget* ppLoadedPresetManager(QWidget& shown) {
  auto* manager = shown.findChild<PpPickPresetManagerDialog*>();
  // The editor appears only after the presets have loaded, and then slides in. The null test has
  // to stand before isSliding(), which is called on the editor. As in ppLoadedPackageSection, the
  // loop gives up after 500 passes.
  for (int i = 0; manager && (!manager->editor() || manager->editor()->isSliding()) && i < 500; ++i) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  }
  QCoreApplication::sendPostedEvents();
  return &shown;
}

// Gives null when the dialog or its frame is not found, or when either wait runs out, so a caller
// can tell failure from success. `tab` is used as an index without a range check and has to be one
// of the dialog's tabs.
QWidget* ppSettingDialogOnTab(QWidget& shown, int tab) {
  auto* dialog = shown.findChild<PpSettingDialog*>();
  auto* frame = shown.findChild<CommonDialog*>();
  if (!dialog || !frame) return nullptr;
  // The settings are read off the UI thread; the tabs are built when they are in.
  if (!galleryWaitUntil([dialog] { return dialog->isLoaded(); })) return nullptr;
  // Fetched only after the wait above, because the tabs do not exist before the settings are in.
  PpSettingsTabBar* tabs = dialog->tabBar();
  // Clicking the tab runs the same handling as a user's choice; the tab already selected is left
  // alone.
  if (tab != tabs->selectedIndex()) tabs->tab(tab)->click();
  // What is pictured is the chosen tab shown and laid out in the frame at its loaded height, and on the
  // package tab the project's packages read; not the header over a body still to come.
  const bool shows = galleryWaitUntil([dialog, frame, tab] {
    QWidget* page = dialog->tabStack()->currentWidget();
    // Only tab 2 waits for packages. For tab 0 or 1 the first half is true at once and the section
    // is never looked at.
    const bool packagesIn = tab != 2 || (dialog->packageSection() && !dialog->packageSection()->isLoading());
    return dialog->tabStack()->currentIndex() == tab && page && page->isVisible() && page->height() > 0 &&
           frame->height() == PpSettingDialog::kLoadedHeight && dialog->tabBar()->isVisible() && packagesIn;
  });
  if (!shows) return nullptr;
  // Moves each animation to its end, so that the picture shows the final state and not a moment on
  // the way there.
  for (QAbstractAnimation* animation : shown.findChildren<QAbstractAnimation*>()) {
    animation->setCurrentTime(animation->totalDuration());
  }
  QCoreApplication::sendPostedEvents();
  return &shown;
}

std::unique_ptr<QWidget> ppProjectPaneScene(const std::function<QImage(QSize)>& samplePhoto) {
  return std::make_unique<PpProjectPaneScene>(samplePhoto);
}

std::unique_ptr<QWidget> ppCreateProjectDialogScene() {
  // The presets are plain structs with made-up ids, so the dialog opens without a database. This
  // one sets no name, and the second is the one chosen by id 2 below. The folder is text only;
  // nothing here creates it.
  PpPickPreset main;
  main.id = 1;
  PpPickPreset wedding;
  wedding.id = 2;
  wedding.name = QStringLiteral("婚礼套餐");
  auto dialog = std::make_unique<PpCreateProjectDialog>(
      PpCreateProjectStart{.name = QStringLiteral("张先生婚礼"),
                           .folder = QStringLiteral("/home/studio/照片/2026/张先生婚礼 外景 第一天"),
                           .onlyPaths = std::nullopt},
      PpCreateProjectPresets{.pickPresets = {main, wedding},
                             .chosenPickPresetId = 2,
                             .retouchPresets = {{.id = 5, .name = QStringLiteral("柔肤")}}},
      FilePickers::PickFolder{});
  return dialog;
}

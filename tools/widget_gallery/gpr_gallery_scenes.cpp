/*
 * Builds widgets of the group photo roster with fixed sample data, each in a host that owns what
 * its content needs. Dialogs are mostly opened over a plain dark host that is already shown.
 * Scenes that depend on coroutines run them to their end with galleryRunToEnd before they are
 * returned, so the content is settled by then. The project pane works on a real database in a
 * temporary folder, and animations are stopped or waited out. Where a destructor is written out,
 * it removes the child widgets before the objects they use.
 */
#include "gpr_gallery_scenes.h"

#include <qcoro/qcorotimer.h>

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QVariant>
#include <QVariantAnimation>

#include <array>
#include <optional>

#include "data/app_database.h"
#include "gallery_run_to_end.h"
#include "group_photo_roster/controller/gpr_progress.h"
#include "group_photo_roster/controller/gpr_project_controller.h"
#include "group_photo_roster/data/gpr_project_repository.h"
#include "group_photo_roster/page/pane/gpr_project_pane.h"
#include "group_photo_roster/page/preview/gpr_group_photo_image_layer.h"
#include "page/component/common/fade_in_image_widget.h"
#include "utils/app_clock.h"
#include "utils/app_documents_path.h"
#include "group_photo_roster/page/gpr_empty_id_import_guide.h"
#include "group_photo_roster/page/gpr_progress_dialog.h"
#include "group_photo_roster/page/gpr_row_count_dialog.h"
#include "group_photo_roster/page/detail/gpr_clear_roster_dialog.h"
#include "group_photo_roster/page/detail/gpr_group_face_edit_dialog.h"
#include "group_photo_roster/page/detail/gpr_id_image_rename_dialog.h"
#include "group_photo_roster/page/detail/gpr_roster_id_grid.h"
#include "group_photo_roster/page/detail/gpr_roster_name_search_dialog.h"
#include "group_photo_roster/page/transparent/gpr_roster_colour_dialog.h"
#include "group_photo_roster/page/transparent/gpr_transparent_roster_export_dialog.h"
#include "group_photo_roster/service/gpr_roster_id_list.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/dialog_route.h"
#include "utils/app_key_value_store.h"
#include "utils/event_bus.h"

namespace {

// A dark host like the roster page's for a dialog.
class DarkHost : public QWidget {
 public:
  // The object name serves as the style sheet's selector, so the dark background applies to the
  // host and not to the dialogs inside it. It must therefore be a valid identifier.
  // WA_StyledBackground is what makes a QWidget subclass paint a background from a style sheet.
  DarkHost(const char* name, QSize size) {
    setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#%1 { background: #1b1b1d; }").arg(QString::fromLatin1(name)));
    resize(size);
  }
};

// Owns the bus the dialog listens on, so the dialog can be fed one event of its project.
class ProgressHost : public DarkHost {
 public:
  ProgressHost() : DarkHost("gprProgressHost", {360, 320}) {}
  // Separate from the constructor so that the caller can show the host first. The event is sent
  // after the dialog has been made with the bus, and both carry project 7; with different numbers
  // the event would be about another project.
  void open() {
    GprProgressDialog::open(this, std::make_unique<GprProgressDialog>(7, [] {}, events));
    events.emit(QString::fromLatin1(kGprProgressEventName),
                QVariant::fromValue(GprProgressEvent{7, 0.45, QStringLiteral("正在检测合影人脸…"), true}));
  }
  EventBus events;
};

// Owns the store the transparent roster dialog reads its style from and writes it back to.
class TransparentRosterHost : public QWidget {
 public:
  // The steps build on each other: the store is opened, the style is written to it, and only then
  // is the dialog made, which reads that style.
  TransparentRosterHost() {
    // The lambda captures nothing and takes the host as an argument, which the coroutine keeps in
    // its own frame. _store is set when galleryRunToEnd returns, unless opening failed.
    galleryRunToEnd([](TransparentRosterHost& host) -> QCoro::Task<> {
      auto opening = AppKeyValueStore::open(host._folder.path(), QStringLiteral("settings"));
      host._store = co_await opening;
    }(*this));
    GprTransparentRosterStyle style;
    style.fontSize = 26;
    style.fontColor = QColor(0xFF, 0xFF, 0xFF);
    style.shadowEnabled = true;
    style.showRowNumber = true;
    _store->write(QString::fromLatin1(kGprTransparentRosterStyleKey), QJsonValue::fromVariant(style.toPersistMap()));
    // Nine entries for rows of four; the last is a null string, for a face without a name.
    const std::array<QString, 9> names = {QStringLiteral("王小明"), QStringLiteral("李雷"), QStringLiteral("韩梅梅"),
                                          QStringLiteral("赵六"), QStringLiteral("孙悦"), QStringLiteral("周杰"),
                                          QStringLiteral("吴"), QStringLiteral("郑秀文"), QString()};
    std::vector<GprGroupFace> faces;
    for (std::size_t i = 0; i < names.size(); ++i) {
      GprGroupFace face;
      face.id = static_cast<std::int64_t>(i) + 1;
      // The remainder gives the column and the quotient the row: index 5 lands at x 100 in row 2,
      // and index 8 alone at x 0 in row 3.
      face.x = 100.0 * static_cast<double>(i % 4);
      face.gridRow = static_cast<std::int64_t>(i / 4) + 1;
      // The last face gets a value here that is an empty string, unlike the faces from sampleFace
      // without a name, whose matchedName holds no value at all.
      face.matchedName = names[i];
      faces.push_back(face);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The callbacks finish at once with empty results, so nothing is exported and no font is
    // listed or loaded. The store is the real one opened above.
    layout->addWidget(new GprTransparentRosterExportDialog(
        GprTransparentRosterExportDialogDeps{
            .faces = std::move(faces),
            .onExport = [](GprTransparentRosterStyle) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
            .store = *_store,
            .fonts = {.listFamilies = []() -> QCoro::Task<QStringList> { co_return QStringList{}; },
                      .ensureLoaded = [](GprTransparentRosterStyle) -> QCoro::Task<> { co_return; }},
            .clock = {},
        },
        this));
  }
  // The dialog stores its style as it goes, before the store does.
  ~TransparentRosterHost() override { qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)); }

 private:
  // Declared before the store, so the folder is removed after the store has been destroyed.
  QTemporaryDir _folder;
  std::unique_ptr<AppKeyValueStore> _store;
};

// Keeps the shadow colour's question open while the shot is taken.
class ShadowColourHost : public DarkHost {
 public:
  // Shows itself before asking, so the question opens over a visible host.
  ShadowColourHost() : DarkHost("gprShadowColourHost", {760, 640}) {
    show();
    // The task starts at once and suspends until the question is answered. Keeping it in a member
    // lets the constructor return meanwhile. fromRgba keeps the alpha that QColor's constructor
    // from a QRgb would ignore: 0x80 is 128 of 255, about half transparent.
    _asking.emplace(askGprRosterColour(this, QColor::fromRgba(0x80336699), gprShadowColourDialogSpec()));
  }

 private:
  std::optional<QCoro::Task<std::optional<QColor>>> _asking;
};

}  // namespace

// No show() here, since the host's constructor has already done it.
std::unique_ptr<QWidget> gprShadowColourDialogScene() { return std::make_unique<ShadowColourHost>(); }

// The host is sized but not shown; that is left to the caller.
std::unique_ptr<QWidget> gprTransparentRosterDialogScene() {
  auto host = std::make_unique<TransparentRosterHost>();
  host->resize(1280, 760);
  return host;
}

// The host is shown before the dialog opens over it. The five dialog scenes that follow keep the
// same order.
std::unique_ptr<QWidget> gprProgressDialogScene() {
  auto host = std::make_unique<ProgressHost>();
  host->show();
  host->open();
  return host;
}

std::unique_ptr<QWidget> gprRowCountDialogScene() {
  auto host = std::make_unique<DarkHost>("gprRowCountHost", QSize(480, 360));
  host->show();
  DialogOptions options;
  // The only scene here that changes an option: a click beside this dialog does not close it.
  options.barrierDismissible = false;
  // The chosen number of rows differs from the detected one, so the dialog appears with a choice
  // that departs from the detection.
  DialogRoute::open(host.get(),
                    std::make_unique<GprRowCountDialog>(GprRowCountPrompt{.detectedRows = 3, .chosenRows = 4, .maxRows = 24,
                                                                          .linesOn = true}),
                    options);
  return host;
}

std::unique_ptr<QWidget> gprClearRosterDialogScene() {
  auto host = std::make_unique<DarkHost>("gprClearRosterHost", QSize(480, 320));
  host->show();
  DialogRoute::open(host.get(), std::make_unique<GprClearRosterDialog>(12, 3, true), DialogOptions{});
  return host;
}

std::unique_ptr<QWidget> gprRosterNameSearchDialogScene() {
  auto host = std::make_unique<DarkHost>("gprNameSearchHost", QSize(480, 360));
  host->show();
  DialogRoute::open(host.get(), std::make_unique<GprRosterNameSearchDialog>(QStringLiteral("王")), DialogOptions{});
  return host;
}

std::unique_ptr<QWidget> gprIdImageRenameDialogScene() {
  auto host = std::make_unique<DarkHost>("gprIdRenameHost", QSize(480, 360));
  host->show();
  DialogRoute::open(host.get(),
                    std::make_unique<GprIdImageRenameDialog>(QStringLiteral("韩梅梅"), QStringLiteral("第二排、第五个")),
                    DialogOptions{});
  return host;
}

std::unique_ptr<QWidget> gprGroupFaceEditDialogScene() {
  auto host = std::make_unique<DarkHost>("gprFaceEditHost", QSize(480, 420));
  host->show();
  DialogRoute::open(host.get(),
                    std::make_unique<GprGroupFaceEditDialog>(QStringLiteral("李雷"), QStringLiteral("第二排、第五个"), 2,
                                                             std::pair<std::int64_t, std::int64_t>{1, 4}),
                    DialogOptions{});
  return host;
}

// Seven people and five faces, tied together by number: face 3 has idImageId 3. The people and
// faces exist only in memory, so no database is needed.
std::unique_ptr<QWidget> gprRosterIdGridScene() {
  auto host = std::make_unique<DarkHost>("gprRosterGridHost", QSize(360, 420));
  std::vector<GprGroupFace> faces;
  std::vector<GprIdImage> people;
  const std::array<QString, 7> names = {QStringLiteral("王小明"), QStringLiteral("李雷"), QStringLiteral("韩梅梅"),
                                        QStringLiteral("Anna Karenina"), QStringLiteral("张伟"),
                                        QStringLiteral("欧阳娜娜"), QStringLiteral("赵敏")};
  for (std::size_t i = 0; i < names.size(); ++i) {
    GprIdImage person;
    person.id = static_cast<std::int64_t>(i) + 1;
    person.displayName = names[i];
    people.push_back(person);
    if (i >= 5) continue;  // the last two found no face
    GprGroupFace face;
    face.id = person.id;
    // x falls from 500 to 100 as i rises, so the order in the list is the reverse of the order
    // from left to right. In row 1 the faces stand at 500, 400 and 300, which read from the left
    // gives persons 3, 2, 1.
    face.x = 100.0 * static_cast<double>(5 - i);
    // Row 1 lies lower in the picture (y 300) than row 2 (y 100), so rows count from the bottom
    // up.
    face.y = i < 3 ? 300 : 100;
    face.width = 50;
    face.height = 50;
    face.gridRow = i < 3 ? 1 : 2;
    face.idImageId = person.id;
    faces.push_back(face);
  }
  auto* grid = new GprRosterIdGrid({}, host.get());
  // There is no layout in the host, so the grid is given its full 360 × 420 by hand and would not
  // follow a later resize.
  grid->setGeometry(host->rect());
  grid->setPhotos(gprFilteredIdImages(faces, people, GprRosterFilterMode::all, {}), faces, std::nullopt, {});
  host->show();
  return host;
}

namespace {

// Holds the guide's menu controllers; the pulse stands at its midpoint.
class GuideHost : public DarkHost {
 public:
  // The guide fills the host without a layout, so its size is set once, here.
  GuideHost() : DarkHost("gprGuideHost", {420, 560}) {
    auto* guide = new GprEmptyIdImportGuide(true, {&_menus[0], &_menus[1], &_menus[2]}, {}, this);
    guide->setGeometry(rect());
    // Paused before the time is set, so that the animation cannot run on from the midpoint and the
    // scene looks the same each time.
    guide->flowAnimation()->pause();
    guide->flowAnimation()->setCurrentTime(GprEmptyIdImportGuide::kFlowPeriodMs / 2);
  }

 private:
  std::array<AppFlyoutController, 3> _menus;
};

}  // namespace

std::unique_ptr<QWidget> gprEmptyIdImportGuideScene() {
  auto host = std::make_unique<GuideHost>();
  host->show();
  return host;
}

namespace {

// Owns the sample database and the list controller for as long as the pane shows; the cover crop is the
// sample photo itself.
class GprProjectPaneScene final : public QWidget {
 public:
  // The database is opened and filled first, then the controller loads from it, and the pane comes
  // last, so that it starts with the projects in place.
  explicit GprProjectPaneScene(const std::function<QImage(QSize)>& photo) {
    registerAppDocumentsRoot(_root.path());
    const QString dbFolder = _root.path() + QStringLiteral("/vexilo_ai/db");
    QDir().mkpath(dbFolder);
    _database = std::make_unique<AppDatabase>(AppDatabaseConfig::inFolder(dbFolder, QStringLiteral("1.0.0")));
    GprProjectRepository projects(*_database);
    // Each project is created to its end before the next begins, so they enter the database in
    // this order. The coroutine takes the name by value and the repository by reference; the
    // repository is a local that outlives every one of these runs.
    for (const QString& name : {QStringLiteral("空项目"), QStringLiteral("三年二班毕业合影"),
                                QStringLiteral("公司年会 2026 全体员工大合影 第一排到第八排")})
      galleryRunToEnd([](GprProjectRepository& repository, QString projectName) -> QCoro::Task<> {
        co_await repository.createProject(std::move(projectName));
      }(projects, name));
    QByteArray cover;
    QBuffer buffer(&cover);
    buffer.open(QIODevice::WriteOnly);
    // Encodes into memory: the buffer writes straight into cover, which is complete before the
    // controller's callback copies it.
    photo(QSize(400, 225)).save(&buffer, "JPG");
    // The thumbnail callback ignores the path it is given and answers with the same JPEG for every
    // project. It holds its own copy of the bytes, since the local is gone once the constructor
    // returns.
    _controller = std::make_unique<GprProjectController>(GprProjectControllerDeps{
        .database = *_database,
        .events = _events,
        .centerCropThumbnail = [cover](QString) -> QCoro::Task<QByteArray> { co_return cover; },
    });
    // Called before the first load and matched by onClose() in the destructor.
    _controller->onInit();
    galleryRunToEnd(_controller->loadProjects());
    galleryRunToEnd(_controller->idle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    GprPaneDeps paneDeps;
    paneDeps.controller = _controller.get();
    paneDeps.clock = systemAppClock();
    _pane = new GprProjectPane(std::move(paneDeps), this);
    layout->addWidget(_pane);
  }
  // The pane goes first, then the controller's outstanding work is run to its end, and only then
  // is it closed. All of this happens while the database and the bus still exist.
  ~GprProjectPaneScene() override {
    delete _pane;  // before the controller it reads
    galleryRunToEnd(_controller->idle());
    _controller->onClose();
  }

 private:
  // Destruction runs from the bottom up: controller, database, bus, folder. Moving a member
  // changes that order; the controller has to come after the database and the bus it is given.
  QTemporaryDir _root;
  EventBus _events;
  std::unique_ptr<AppDatabase> _database;
  std::unique_ptr<GprProjectController> _controller;
  GprProjectPane* _pane = nullptr;
};

// A bound face gets its own number as idImageId; an unbound one leaves it unset. The size is the
// same for every sample, 56 × 64.
GprGroupFace sampleFace(std::int64_t id, double x, double y, std::int64_t row, std::optional<QString> name,
                        bool bound) {
  GprGroupFace face;
  face.id = id;
  face.x = x;
  face.y = y;
  face.width = 56;
  face.height = 64;
  face.gridRow = row;
  face.matchedName = std::move(name);
  if (bound) face.idImageId = id;
  return face;
}

// The sample photo in a file and the layer over it, with two rows of faces, some named and bound.
class GprFaceLayerScene final : public QWidget {
 public:
  // The photo is written to disk first, because the layer is given a path and loads the picture
  // itself.
  GprFaceLayerScene(const std::function<QImage(QSize)>& photo, bool rowLines) {
    const QString path = _folder.path() + QStringLiteral("/group.png");
    photo(QSize(900, 560)).save(path);
    std::vector<GprGroupFace> faces;
    const QStringList names{QStringLiteral("王小明"), {}, QStringLiteral("李华"), QStringLiteral("张伟"), {}};
    for (int i = 0; i < 5; ++i) {
      // Row 1 stands at x 110, 260, 410, 560 and 710, with y going between 150 and 158. The two
      // blank names become nullopt and leave their faces unbound, so the row mixes both kinds.
      faces.push_back(sampleFace(i + 1, 110 + 150.0 * i, 150 + 8 * (i % 2), 1, names[i].isEmpty() ? std::nullopt
                                                                                                  : std::optional(names[i]),
                                 !names[i].isEmpty()));
      // Row 2 has no names, and its numbers start at 11 to keep clear of row 1's. Its y goes 330,
      // 336, 342 and then starts over, so the row is not quite level.
      faces.push_back(sampleFace(i + 11, 60 + 160.0 * i, 330 + 6 * (i % 3), 2, std::nullopt, false));
    }
    // A face near the border: 8 from the top, and its right side at 820 + 56 = 876 of 900, which
    // leaves little room around it for its name.
    faces.push_back(sampleFace(30, 820, 8, 1, QStringLiteral("边上的人"), true));
    _layer = new GprGroupPhotoImageLayer(
        GprImageLayerInputs{
            .imagePath = path,
            .imageWidth = 900,
            .imageHeight = 560,
            .faces = std::make_shared<const std::vector<GprGroupFace>>(std::move(faces)),
            .hasIdImages = true,
            .viewportScale = 1,
            .showRowConnectLines = rowLines,
            .onEditFace = [](const GprGroupFace&) {},
            .onDeleteFace = [](const GprGroupFace&) {},
        },
        this);
    // The same size as the photo, so at a viewport scale of 1 the face coordinates above are also
    // positions in the widget.
    resize(900, 560);
    // The photo fades in: wait for its decode and show it whole.
    galleryRunToEnd([](GprGroupPhotoImageLayer* layer) -> QCoro::Task<> {
      while (!layer->photo() || layer->photo()->image().isNull()) co_await QCoro::sleepFor(std::chrono::milliseconds(10));
      // The sleep hands control back to the event loop galleryRunToEnd is running, so the fade
      // advances meanwhile; the constructor returns only afterwards.
      co_await QCoro::sleepFor(std::chrono::milliseconds(260));
    }(_layer));
  }

 private:
  QTemporaryDir _folder;
  GprGroupPhotoImageLayer* _layer = nullptr;
};

}  // namespace

std::unique_ptr<QWidget> gprProjectPaneScene(const std::function<QImage(QSize)>& photo) {
  return std::make_unique<GprProjectPaneScene>(photo);
}

// The faces are the same for either value of rowLines; only the lines joining each row differ.
std::unique_ptr<QWidget> gprFaceLayerScene(const std::function<QImage(QSize)>& photo, bool rowLines) {
  return std::make_unique<GprFaceLayerScene>(photo, rowLines);
}

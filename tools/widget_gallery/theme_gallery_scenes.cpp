/*
 * Fills standard Qt widgets, dialogs and two of the app's own components with fixed texts and
 * states, so that a theme can be seen on each. The names from theme_scene_names let a caller find
 * a single widget inside a scene. Scenes own what they show, down to their temporary folders. The
 * file dialog is filled from another thread, so waitForFileDialogListing has to succeed before its
 * rows can be relied on.
 */
#include "theme_gallery_scenes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <chrono>
#include <vector>

#include "page/component/common/dialog_route.h"
#include "page/component/project_card/project_name_dialog.h"
#include "face_cluster/page/view/image_detail_sidebar.h"
#include "utils/event_bus.h"

namespace {

namespace theme_names = theme_scene_names;

// Generous: a folder of six entries is listed at once; this only keeps a broken listing from hanging.
constexpr std::chrono::seconds kListingSafetyTimeout{60};

// Hands back the same pointer with its own type, so a widget can be named inside an addWidget call
// and still be used as its class.
template <class W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// The column comes without a parent, like the list, tree and table below; the layout it is added
// to gives it one and with that an owner.
QWidget* themeFormColumn() {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(named(new QLabel(QStringLiteral("项目名称")), theme_names::kLabel));
  layout->addWidget(named(new QLineEdit(QStringLiteral("婚礼跟拍 2026 春季")), theme_names::kTypedField));
  auto* placeholder = named(new QLineEdit, theme_names::kPlaceholderField);
  placeholder->setPlaceholderText(QStringLiteral("输入项目名称"));
  layout->addWidget(placeholder);
  auto* disabledField = named(new QLineEdit(QStringLiteral("不可编辑的名称")), theme_names::kDisabledField);
  disabledField->setEnabled(false);
  layout->addWidget(disabledField);
  auto* text = named(new QTextEdit, theme_names::kTextEdit);
  text->setPlainText(QStringLiteral("第一行说明文字\n第二行说明文字"));
  text->setFixedHeight(70);
  layout->addWidget(text);
  auto* spin = named(new QSpinBox, theme_names::kSpinBox);
  spin->setRange(0, 999);
  spin->setValue(42);
  // With the suffix the field reads "42 张", while its value stays the number 42.
  spin->setSuffix(QStringLiteral(" 张"));
  layout->addWidget(spin);
  auto* combo = named(new QComboBox, theme_names::kComboBox);
  combo->addItems({QStringLiteral("按拍摄时间"), QStringLiteral("按文件名"), QStringLiteral("按大小")});
  layout->addWidget(combo);
  auto* check = named(new QCheckBox(QStringLiteral("过滤路人")), theme_names::kCheckBox);
  check->setChecked(true);
  layout->addWidget(check);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(named(new QPushButton(QStringLiteral("导出")), theme_names::kPushButton));
  auto* disabled = named(new QPushButton(QStringLiteral("导入")), theme_names::kDisabledButton);
  disabled->setEnabled(false);
  buttons->addWidget(disabled);
  layout->addLayout(buttons);
  // Takes up the spare height, so the fields keep their natural size at the top.
  layout->addStretch(1);
  return column;
}

QWidget* themeListOfPhotos() {
  auto* list = named(new QListWidget, theme_names::kList);
  for (int index = 1; index <= 20; ++index)
    list->addItem(QStringLiteral("婚礼_%1.jpg").arg(index, 4, 10, QLatin1Char('0')));
  // Rows count from 0, so this selects 婚礼_0002.jpg and leaves unselected rows on both sides of it.
  list->setCurrentRow(1);
  return list;
}

QWidget* themeTreeOfProjects() {
  auto* tree = named(new QTreeWidget, theme_names::kTree);
  tree->setHeaderLabels({QStringLiteral("项目"), QStringLiteral("照片")});
  // An item made with a tree or another item as its parent adds itself there and is owned by it.
  // The two children of 64 photos make up the 128 of this one.
  auto* project = new QTreeWidgetItem(tree, {QStringLiteral("婚礼跟拍"), QStringLiteral("128")});
  new QTreeWidgetItem(project, {QStringLiteral("外景一组"), QStringLiteral("64")});
  auto* selected = new QTreeWidgetItem(project, {QStringLiteral("内景"), QStringLiteral("64")});
  new QTreeWidgetItem(tree, {QStringLiteral("毕业照"), QStringLiteral("32")});
  // Comes after the items are added, since it expands those present at the time; the selected
  // child would otherwise lie in a closed branch.
  tree->expandAll();
  tree->setCurrentItem(selected);
  return tree;
}

QWidget* themeTableOfPhotos() {
  auto* table = named(new QTableWidget(3, 3), theme_names::kTable);
  table->setHorizontalHeaderLabels({QStringLiteral("文件名"), QStringLiteral("尺寸"), QStringLiteral("大小")});
  const QStringList rows[] = {
      {QStringLiteral("婚礼_0001.jpg"), QStringLiteral("6000 × 4000"), QStringLiteral("12.3 MB")},
      {QStringLiteral("婚礼_0002.jpg"), QStringLiteral("4000 × 6000"), QStringLiteral("11.8 MB")},
      {QStringLiteral("婚礼_0003.jpg"), QStringLiteral("6000 × 4000"), QStringLiteral("12.1 MB")}};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) table->setItem(row, column, new QTableWidgetItem(rows[row][column]));
  // Second row, first column: the cell of 婚礼_0002.jpg.
  table->setCurrentCell(1, 0);
  return table;
}

// A folder of a few photos and sub-folders, made before the dialog that shows it: a dialog made without a
// folder would first visit the one an earlier dialog showed, which may be gone.
class ThemeDialogFolder {
 public:
  // Two sub-folders and four photos. waitForFileDialogListing counts rows against this number, so
  // it must match what the constructor makes.
  static constexpr int kEntries = 6;

  ThemeDialogFolder() {
    const QDir folder(_folder.path());
    for (const QString& name : {QStringLiteral("外景一组"), QStringLiteral("内景")}) folder.mkdir(name);
    for (int index = 1; index <= kEntries - 2; ++index) {
      QFile photo(folder.filePath(QStringLiteral("婚礼_%1.jpg").arg(index, 4, 10, QLatin1Char('0'))));
      // The files hold zero bytes and no picture, as the listing needs only names and sizes. They
      // grow from 1024 to 4096 bytes, so the size column differs from row to row.
      if (photo.open(QIODevice::WriteOnly)) photo.write(QByteArray(1024 * index, '\0'));
    }
  }

 protected:
  QString folderPath() const { return _folder.path(); }

 private:
  QTemporaryDir _folder;
};

// Qt's widget file dialog that owns the folder it shows.
class ThemeFileDialog final : private ThemeDialogFolder, public QFileDialog {
 public:
  ThemeFileDialog() : QFileDialog(nullptr, QStringLiteral("选择照片"), folderPath()) {
    // A native dialog would have no Qt widgets to style or to search for the tree view.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    // The detail mode shows the tree view whose rows waitForFileDialogListing counts.
    setViewMode(QFileDialog::Detail);
    selectFile(QDir(folderPath()).filePath(QStringLiteral("婚礼_0002.jpg")));
  }
};

// The photo column over a page, with the photo file and the bus it uses.
class PhotoDetailsScene final : public QWidget {
 public:
  explicit PhotoDetailsScene(const std::function<QImage(QSize)>& photo) {
    const QSize size(1200, 800);
    const QString path = QDir(_folder.path()).filePath(QStringLiteral("婚礼_0012.jpg"));
    photo(size).save(path);
    ImageModel image;
    image.id = 1;
    image.projectId = 1;
    image.path = path;
    image.width = size.width();
    image.height = size.height();
    // Set by hand and independent of the size of the file just saved: 2400 times 1024 bytes.
    image.fileSize = 2'457'600;
    // The first face belongs to cluster 7 and the second to none, so the column gets one face with
    // a name to load and one without. The boxes are left, top, width and height in pixels of the
    // 1200 by 800 photo.
    const std::vector<FaceModel> faces{faceOn(image, 1, 7, {400, 230, 160, 200}),
                                       faceOn(image, 2, std::nullopt, {700, 296, 160, 208})};
    FcImageDetailSidebarContext context;
    context.events = &_events;
    context.clock = systemAppClock();
    const bridge::ImageDimensions dimensions{static_cast<uint32_t>(size.width()), static_cast<uint32_t>(size.height())};
    // The loaders can be called after this constructor has returned, so they capture their answers
    // by value.
    context.readDimensions = [dimensions](QString) { return answered(dimensions); };
    context.loadFaces = [faces](std::int64_t) { return answered(faces); };
    context.loadClusterName = [](std::int64_t) { return answered(std::optional<QString>(QStringLiteral("张三"))); };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    _sidebar = new ImageDetailSidebar(std::move(context), this);
    layout->addWidget(_sidebar);
    _sidebar->setInput(FcImageDetailSidebarInput{std::nullopt, image, 1, false});
  }
  ~PhotoDetailsScene() override { delete _sidebar; }  // before the bus it listens to

 private:
  // Gives a ready value as a coroutine that never suspends. The parameter is taken by value and so
  // lives in the coroutine's frame.
  template <class T>
  static QCoro::Task<T> answered(T value) {
    co_return value;
  }

  // Without a person the cluster id stays empty. The face carries a copy of the image as well as
  // its id.
  static FaceModel faceOn(const ImageModel& image, std::int64_t id, std::optional<std::int64_t> personId, QRectF box) {
    FaceModel face;
    face.id = id;
    face.imageId = image.id;
    face.clusterId = personId;
    face.x = box.x();
    face.y = box.y();
    face.width = box.width();
    face.height = box.height();
    face.confidence = 0.9;
    face.image = image;
    return face;
  }

  QTemporaryDir _folder;
  EventBus _events;
  ImageDetailSidebar* _sidebar = nullptr;
};

}  // namespace

std::unique_ptr<QWidget> standardWidgetsScene() {
  auto page = std::make_unique<QWidget>();
  auto* row = new QHBoxLayout(page.get());
  row->setContentsMargins(16, 16, 16, 16);
  row->setSpacing(16);
  row->addWidget(themeFormColumn(), 1);
  auto* views = new QVBoxLayout;
  views->addWidget(themeListOfPhotos(), 1);
  views->addWidget(themeTreeOfProjects(), 1);
  views->addWidget(themeTableOfPhotos(), 1);
  row->addLayout(views, 1);
  return page;
}

std::unique_ptr<QMenu> fieldContextMenuScene() {
  auto* field = new QLineEdit(QStringLiteral("婚礼跟拍 2026"));
  // With text selected, the menu's cut, copy and delete entries are enabled.
  field->selectAll();
  // Qt makes the menu a child of the field; here the field goes with the menu instead.
  auto menu = std::unique_ptr<QMenu>(field->createStandardContextMenu());
  // The menu has to leave the field before the field can become its child. setParent replaces the
  // window flags, so Qt::Popup is given again to keep it a popup.
  menu->setParent(nullptr, Qt::Popup);
  // The menu's actions work on the field, so it must live as long as the menu does.
  field->setParent(menu.get());
  // Keeps the field from appearing inside the menu when the menu is shown.
  field->hide();
  return menu;
}

std::unique_ptr<QMessageBox> messageBoxScene() {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("删除项目"),
                                           QStringLiteral("确定要删除项目「婚礼跟拍」吗？"),
                                           QMessageBox::Yes | QMessageBox::No);
  box->setInformativeText(QStringLiteral("文件夹里的照片不会被删除。"));
  return box;
}

std::unique_ptr<QFileDialog> fileDialogScene() { return std::make_unique<ThemeFileDialog>(); }

// Returns true once the view has all the folder's entries, and false if the view or model is not
// found or the time runs out.
bool waitForFileDialogListing(QFileDialog& dialog) {
  // The detail view shows the folder; the model fills it from a thread of its own.
  auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("treeView"));
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (view == nullptr || model == nullptr) return false;
  // Counted through the view's own model, because rootIndex() is an index of that model.
  const auto listed = [view] { return view->model()->rowCount(view->rootIndex()) >= ThemeDialogFolder::kEntries; };
  // The listing may have ended before the signals are connected; waiting then could last until the
  // timeout.
  if (listed()) return true;
  QEventLoop loop;
  const auto check = [&] {
    if (listed()) loop.quit();
  };
  // The loop is the context object, so both connections end with it and the check cannot run later
  // on locals that have gone. Two signals are watched because either may come last.
  QObject::connect(model, &QFileSystemModel::directoryLoaded, &loop, check);
  QObject::connect(model, &QAbstractItemModel::rowsInserted, &loop, check);
  QTimer::singleShot(kListingSafetyTimeout, &loop, &QEventLoop::quit);
  loop.exec();
  // Tested again, since the loop may have been ended by the timer.
  return listed();
}

// Qt shows tips in a private class, so the window is found by its class name among the top-level
// ones. Null means no tip is visible, as with an empty text. Qt owns the window, and the caller
// must not delete it.
QWidget* shownToolTip(QWidget& over, const QString& text) {
  QToolTip::showText(over.mapToGlobal(over.rect().center()), text, &over);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->inherits("QTipLabel") && window->isVisible()) return window;
  }
  return nullptr;
}

std::unique_ptr<QWidget> newProjectDialogScene(QString checkBoxText) {
  auto page = std::make_unique<QWidget>();
  auto dialog = std::make_unique<ProjectNameDialog>(ProjectNameDialogOptions{
      .title = QStringLiteral("创建新项目"),
      .confirmText = QStringLiteral("创建"),
      .initialName = QString(),
      .enterConfirms = true,
      .checkBoxText = std::move(checkBoxText),
      .extra = {},
      .maxWidth = ProjectNameDialog::kMaxWidth,
  });
  // Typed in after the dialog is built, which starts with an empty name, and before the next line
  // gives the pointer away.
  dialog->nameField()->insert(QStringLiteral("婚礼跟拍 2026 春季外景"));
  DialogRoute::open(page.get(), std::move(dialog));
  return page;
}

std::unique_ptr<QWidget> photoDetailsScene(const std::function<QImage(QSize)>& photo) {
  return std::make_unique<PhotoDetailsScene>(photo);
}

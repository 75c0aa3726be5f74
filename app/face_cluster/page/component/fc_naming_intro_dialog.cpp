/*
 * Builds two dialogs that collect a folder or a recognition choice and hand it to callbacks given
 * at construction. The base class supplies the headline, the buttons and the warning; both derived
 * constructors put headline() into their body, set the body and then call addStartActions(). The
 * start button runs the derived startPressed(), which warns and stays open when a needed folder is
 * missing, and otherwise copies what it needs, closes the dialog and calls the callback. Code
 * after closeDialog() must not touch members, since the dialog may be gone by then.
 */
#include "face_cluster/page/component/fc_naming_intro_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "utils/app_install_paths.h"
#include "utils/view_util.h"

namespace {

// Part of the example's maximum height kept for the two lines of tips, which leaves the picture
// 360 - 48 = 312 pixels.
constexpr int kExampleTipsHeight = 48;
constexpr int kAvatarTileWidth = 104;
constexpr int kAvatarTileHeight = 132;
constexpr int kNameLabelWidth = 100;

QString exampleImagePath() {
  return AppInstallPaths::current().resourcesFolder() + QStringLiteral("/assets/images/auto_name_example.png");
}

std::unique_ptr<QPushButton> actionButton(const QString& text, const char* styleName) {
  auto button = std::make_unique<QPushButton>(text);
  button->setObjectName(QString::fromLatin1(styleName));
  button->setFixedHeight(38);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// A row that toggles its check box wherever it is clicked (the box itself handles clicks on it).
class CheckRow final : public QWidget {
 public:
  explicit CheckRow(QCheckBox* box) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    // The box arrives without a parent; from here on the row owns it and deletes it.
    box->setParent(this);
    row->addWidget(box);
    row->addStretch();
    _box = box;
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  // A press on the row that is dragged away and released outside changes nothing, as with an
  // ordinary button. The base handler is not called, so the event stays accepted and does not
  // travel on to the parent widget.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _box->toggle();
  }

 private:
  QCheckBox* _box = nullptr;
};

QLabel* textLabel(const QString& text, int pointSize, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSize(pointSize);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

FcNamingIntroDialog::FcNamingIntroDialog(const QString& title, const QString& headline, ViewUtil& view, QWidget* parent)
    : ContentDialog(parent), _view(view) {
  setTitle(title);
  setBounds(kMaxWidth, std::nullopt);
  _headline = new QLabel(headline, this);  // moves into the body of the dialog that derives
  QFont font = _headline->font();
  font.setPointSize(16);
  font.setWeight(QFont::Medium);
  _headline->setFont(font);
  _headline->setWordWrap(true);
}

void FcNamingIntroDialog::addStartActions() {
  auto cancel = actionButton(QStringLiteral("取消"), app_style_names::kPlainButton);
  // The plain pointers are taken before the buttons move into the action row, because the unique
  // pointers are empty afterwards and the getters still need the buttons.
  _cancel = cancel.get();
  connect(_cancel, &QPushButton::clicked, this, &FcNamingIntroDialog::closeDialog);
  auto start = actionButton(QStringLiteral("开始识别"), app_style_names::kFilledButton);
  _start = start.get();
  // The returned task is dropped. A QCoro task starts at once and runs on without its handle, so
  // the naming continues although nobody awaits it here.
  connect(_start, &QPushButton::clicked, this, [this] { startPressed(); });
  addAction(dialogActionSized(std::move(cancel)));
  addAction(dialogActionSized(std::move(start)));
}

// False both before the dialog has a route and after that route has finished.
bool FcNamingIntroDialog::isOpen() const {
  const DialogRoute* route = DialogRoute::of(this);
  return route != nullptr && !route->isFinished();
}

void FcNamingIntroDialog::closeDialog() { DialogRoute::finishOf(this); }

void FcNamingIntroDialog::warn(const QString& content) const {
  _view.showInfoBar({.content = content, .title = QStringLiteral("提示"), .severity = InfoBarSeverity::Warning,
                     .seconds = std::nullopt});
}

// "OCR 命名" ----------------------------------------------------------------------------------------------

AutoNameIntroDialog::AutoNameIntroDialog(FcAutoNameIntroActions actions, ViewUtil& view, QWidget* parent)
    : FcNamingIntroDialog(QStringLiteral("OCR 命名"), QStringLiteral("自动识别所有照片上的人名，并自动为人物命名。"),
                          view, parent),
      _actions(std::move(actions)) {
  // The body comes first, as addStartActions() expects it to be set.
  setBody(_buildBody());
  addStartActions();
}

std::unique_ptr<QWidget> AutoNameIntroDialog::_buildBody() {
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(headline());

  auto* example = new QFrame(body.get());
  example->setMaximumHeight(kExampleMaxHeight);
  auto* exampleColumn = new QVBoxLayout(example);
  exampleColumn->setContentsMargins(0, 0, 0, 0);
  _example = new QLabel(example);
  _example->setAlignment(Qt::AlignCenter);
  const QPixmap picture(exampleImagePath());
  // A picture that can't be loaded leaves the label empty; the tips below it are shown all the
  // same.
  if (!picture.isNull()) {
    // The picture is fitted into 500 by 312 pixels with its proportions kept: 1000 by 400 becomes
    // 500 by 200, and 600 by 600 becomes 312 by 312.
    _example->setPixmap(picture.scaled(kMaxWidth, kExampleMaxHeight - kExampleTipsHeight, Qt::KeepAspectRatio,
                                       Qt::SmoothTransformation));
  }
  exampleColumn->addWidget(_example, 1);
  exampleColumn->addWidget(new QLabel(
      QStringLiteral("1. 可在纸写上或打印上姓名，放在胸前拍摄\n2. 除人名外，照片中尽量不要出现其他文字"), example));
  column->addWidget(example);

  auto* lanes = new QHBoxLayout();
  _fast = new QRadioButton(QStringLiteral("快速识别"), body.get());
  _precise = new QRadioButton(QStringLiteral("高精识别"), body.get());
  // The group makes the two buttons exclusive, so checking one unchecks the other.
  auto* group = new QButtonGroup(body.get());
  group->addButton(_fast);
  group->addButton(_precise);
  // Set before the signals are connected, so the initial state comes from _fastOcr and does not
  // write back to it.
  _fast->setChecked(_fastOcr);
  // A switch of lanes makes both buttons emit toggled. Only the one that becomes checked writes
  // _fastOcr, so the order of the two signals does not matter.
  connect(_fast, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) _fastOcr = true;
  });
  connect(_precise, &QRadioButton::toggled, this, [this](bool checked) {
    if (checked) _fastOcr = false;
  });
  lanes->addWidget(_fast);
  lanes->addWidget(_precise);
  lanes->addStretch();
  column->addLayout(lanes);

  _avatarFolder = new QCheckBox(QStringLiteral("使用另行准备的头像照片"));
  _avatarFolderRow = new CheckRow(_avatarFolder);
  _avatarFolderRow->setParent(body.get());
  connect(_avatarFolder, &QCheckBox::toggled, this, &AutoNameIntroDialog::_setAvatarFolder);
  column->addWidget(_avatarFolderRow);

  _folder = new FcFolderField(_actions.pickDirectory, body.get());
  // The check box starts unchecked and emits nothing for that state, so the folder row has to be
  // hidden by hand to match it.
  _folder->setVisible(false);
  column->addWidget(_folder);
  return body;
}

bool AutoNameIntroDialog::usesAvatarFolder() const { return _avatarFolder->isChecked(); }

void AutoNameIntroDialog::_setAvatarFolder(bool on) {
  // Switching the option off forgets the folder, so switching it on again starts with an empty
  // field instead of an old path.
  if (!on) _folder->clear();
  _folder->setVisible(on);
}

QCoro::Task<> AutoNameIntroDialog::startPressed() {
  // Copied into the coroutine before the dialog closes; the member may not exist afterwards.
  const bool fastOcr = _fastOcr;
  if (!usesAvatarFolder()) {
    // The callback is copied out as well, for it is called after closeDialog(). This path finishes
    // at once, without waiting for the naming.
    const auto start = _actions.onStartOcr;
    closeDialog();
    if (start) start(fastOcr);
    co_return;
  }
  const QString folder = _folder->folder();
  // folder() trims the text, so a field holding nothing but spaces counts as empty too.
  if (folder.isEmpty()) {
    warn(QStringLiteral("请先选择参考照片所在的文件夹"));
    co_return;
  }
  const auto start = _actions.onStartWithAvatarFolder;  // the dialog goes once closed
  closeDialog();
  if (!start) co_return;
  // From here only locals are used. The local copy of the callback also keeps its captured values
  // alive until the awaited naming has ended.
  auto naming = start(folder, fastOcr);
  co_await naming;
}

// "文件名命名" ---------------------------------------------------------------------------------------------

ReferenceAutoNameIntroDialog::ReferenceAutoNameIntroDialog(FcReferenceAutoNameIntroActions actions, ViewUtil& view,
                                                           QWidget* parent)
    : FcNamingIntroDialog(QStringLiteral("文件名命名"),
                          QStringLiteral("自动匹配已有人物与头像，并以头像文件名为人物自动命名。"), view, parent),
      _actions(std::move(actions)) {
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(headline());
  // Ownership passes from the unique pointer to the body through setParent(), while _illustration
  // stays as a plain pointer for the getter.
  _illustration = _buildFilenameIllustration().release();
  _illustration->setParent(body.get());
  column->addWidget(_illustration);
  _folder = new FcFolderField(_actions.pickDirectory, body.get());
  column->addWidget(_folder);
  setBody(std::move(body));
  addStartActions();
}

// The avatar file 张三.jpg gives the matched person the name 张三.
std::unique_ptr<QWidget> ReferenceAutoNameIntroDialog::_buildFilenameIllustration() {
  // The panel is a static drawing made of labels and frames: a portrait tile above its file name,
  // an arrow, and the resulting name. The stretches at both ends keep it centred when the dialog
  // is wider.
  auto panel = std::make_unique<QFrame>();
  panel->setFrameShape(QFrame::StyledPanel);
  auto* row = new QHBoxLayout(panel.get());
  row->setContentsMargins(16, 16, 16, 16);
  row->setSpacing(16);
  row->addStretch();

  auto* avatarColumn = new QVBoxLayout();
  auto* tile = new QFrame(panel.get());
  tile->setFixedSize(kAvatarTileWidth, kAvatarTileHeight);
  tile->setFrameShape(QFrame::Box);
  auto* tileColumn = new QVBoxLayout(tile);
  tileColumn->addWidget(textLabel(QStringLiteral("👤"), 36, tile), 1);
  tileColumn->addWidget(textLabel(QStringLiteral("头像"), 11, tile));
  avatarColumn->addWidget(tile, 0, Qt::AlignHCenter);
  avatarColumn->addWidget(textLabel(QStringLiteral("张三.jpg"), 12, panel.get()));
  row->addLayout(avatarColumn);

  row->addWidget(textLabel(QStringLiteral("→"), 24, panel.get()));

  QLabel* name = textLabel(QStringLiteral("张三"), 18, panel.get());
  QFont font = name->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  name->setFont(font);
  name->setFixedWidth(kNameLabelWidth);
  row->addWidget(name);
  row->addStretch();
  return panel;
}

// Unlike the OCR dialog, this one has no way to start without a folder, so the check comes first
// in every case.
QCoro::Task<> ReferenceAutoNameIntroDialog::startPressed() {
  const QString folder = _folder->folder();
  if (folder.isEmpty()) {
    warn(QStringLiteral("请先选择头像照片所在的文件夹"));
    co_return;
  }
  // The folder and the callback are both held in the coroutine before the dialog closes, and both
  // are still needed after it.
  const auto start = _actions.onStartWithFolder;  // the dialog goes once closed
  closeDialog();
  if (!start) co_return;
  auto naming = start(folder);
  co_await naming;
}

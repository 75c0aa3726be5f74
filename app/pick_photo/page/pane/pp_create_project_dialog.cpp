/*
 * Collects the choices for a new project and leaves checking and creating to the listener of
 * confirmed(), which both Enter in the name field and the create button emit. The constructor
 * builds the body once; a picked folder then passes through _takeFolder, which stores it and
 * refreshes the label. The getters read the widgets at the moment of the call, so answers may
 * change until setBusy(true) locks the inputs. Closing and the open state both go through the
 * dialog's DialogRoute.
 */
#include "pick_photo/page/pane/pp_create_project_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/progress_ring.h"

namespace {

constexpr int kFieldHeight = 40;
constexpr int kRingSide = 18;
const QString kNoRetouchPreset = QStringLiteral("不使用预设");

std::unique_ptr<QPushButton> actionButton(const QString& text, const char* styleName) {
  auto button = std::make_unique<QPushButton>(text);
  button->setObjectName(styleName);
  button->setFixedHeight(38);
  button->setFocusPolicy(Qt::NoFocus);  // the name field keeps the focus and its Enter
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QComboBox* comboBox(QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setFixedHeight(kFieldHeight);
  box->setFocusPolicy(Qt::NoFocus);
  box->setCursor(Qt::PointingHandCursor);
  return box;
}

}  // namespace

// "/photos/wedding" gives "wedding"; a path without "/" comes back whole, and one that ends in "/"
// gives an empty string.
QString ppFolderProjectName(const QString& folder) { return folder.split(u'/').last(); }

// _folder is copied from the member _start, not from the parameter, which has been moved from by
// then; this relies on _start being declared before _folder. An empty pickFolder falls back to the
// system's picker.
PpCreateProjectDialog::PpCreateProjectDialog(PpCreateProjectStart start, PpCreateProjectPresets presets,
                                             FilePickers::PickFolder pickFolder, QWidget* parent)
    : ContentDialog(parent),
      _start(std::move(start)),
      _presets(std::move(presets)),
      _pickFolder(pickFolder ? std::move(pickFolder) : systemFilePickers().pickFolder),
      _folder(_start.folder) {
  setTitle(QStringLiteral("创建选片项目"), 20);
  setBounds(kMaxWidth, std::nullopt);
  // The body must exist before the focus proxy is set, because _buildBody creates _name.
  setBody(_buildBody());
  setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(_name);

  // The raw pointer is kept before ownership moves on with addAction, as setBusy and the getters
  // need the button later.
  auto cancel = actionButton(QStringLiteral("取消"), app_style_names::kPlainButton);
  _cancel = cancel.get();
  connect(_cancel, &QPushButton::clicked, this, &PpCreateProjectDialog::closeDialog);
  auto create = actionButton(QStringLiteral("创建"), app_style_names::kFilledButton);
  _create = create.get();
  connect(_create, &QPushButton::clicked, this, &PpCreateProjectDialog::confirmed);
  auto* ringRow = new QHBoxLayout(_create);
  ringRow->setContentsMargins(0, 0, 0, 0);
  _ring = new ProgressRing(_create);
  _ring->setFixedSize(kRingSide, kRingSide);
  _ring->setStrokeWidth(2);
  _ring->hide();
  ringRow->addWidget(_ring, 0, Qt::AlignCenter);
  addAction(dialogActionSized(std::move(cancel)));
  addAction(dialogActionSized(std::move(create)));
}

// The flag is shared with a folder pick that may still be waiting; the pick holds its own
// reference, so it can read the flag after the dialog is gone.
PpCreateProjectDialog::~PpCreateProjectDialog() { *_alive = false; }

std::unique_ptr<QWidget> PpCreateProjectDialog::_buildBody() {
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  const auto addLabel = [&](const QString& text) {
    auto* label = new QLabel(text, body.get());
    column->addWidget(label);
    return label;
  };

  QLabel* nameLabel = addLabel(QStringLiteral("项目名称"));
  _name = new QLineEdit(_start.name, body.get());
  _name->setPlaceholderText(QStringLiteral("输入项目名称"));
  _name->setFixedHeight(kFieldHeight);
  nameLabel->setBuddy(_name);
  connect(_name, &QLineEdit::returnPressed, this, &PpCreateProjectDialog::confirmed);
  column->addWidget(_name);

  column->addSpacing(4);
  addLabel(QStringLiteral("照片文件夹"));
  auto* folderRow = new QHBoxLayout;
  folderRow->setSpacing(8);
  _folderLabel = new QLabel(body.get());
  _folderLabel->setTextFormat(Qt::PlainText);
  _folderLabel->setObjectName(QStringLiteral("folderPath"));
  _folderLabel->setFixedHeight(kFieldHeight);
  _folderLabel->setMinimumWidth(0);
  // Ignoring the text's width keeps a long path from widening the dialog, and keeps the cut text
  // set on a resize from changing the label's width again.
  _folderLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  _folderLabel->installEventFilter(this);  // cut again to each width it gets
  folderRow->addWidget(_folderLabel, 1);
  // Ownership passes from the unique_ptr to the body, the button's parent from the next line on.
  _choose = actionButton(QStringLiteral("选择"), app_style_names::kPlainButton).release();
  _choose->setParent(body.get());
  connect(_choose, &QPushButton::clicked, this, &PpCreateProjectDialog::_chooseFolder);
  folderRow->addWidget(_choose);
  column->addLayout(folderRow);
  _showFolder();

  if (!_presets.pickPresets.empty()) {
    column->addSpacing(4);
    addLabel(QStringLiteral("选片预设"));
    _pickBox = comboBox(body.get());
    _pickBox->setObjectName(QStringLiteral("pickPresetBox"));
    // The first preset stays selected when no preset was chosen or the chosen id is no longer in
    // the list.
    int shown = 0;
    for (std::size_t i = 0; i < _presets.pickPresets.size(); ++i) {
      const PpPickPreset& preset = _presets.pickPresets[i];
      _pickBox->addItem(preset.name, QVariant::fromValue(static_cast<qlonglong>(preset.id)));
      if (_presets.chosenPickPresetId == preset.id) shown = static_cast<int>(i);
    }
    _pickBox->setCurrentIndex(shown);
    column->addWidget(_pickBox);
  }
  if (!_presets.retouchPresets.empty()) {
    column->addSpacing(4);
    addLabel(QStringLiteral("人像初修预设（可选）"));
    _retouchBox = comboBox(body.get());
    _retouchBox->setObjectName(QStringLiteral("retouchPresetBox"));
    _retouchBox->setPlaceholderText(kNoRetouchPreset);
    // This entry carries no id and must stay at index 0, since retouchPresetId reads index 0 as no
    // preset.
    _retouchBox->addItem(kNoRetouchPreset);
    for (const PpRetouchPresetChoice& preset : _presets.retouchPresets) {
      _retouchBox->addItem(preset.name, QVariant::fromValue(static_cast<qlonglong>(preset.id)));
    }
    _retouchBox->setCurrentIndex(0);
    column->addWidget(_retouchBox);
  }
  return body;
}

// Needs _folderLabel to exist and cuts the path to its current width, so it runs again on each
// resize. The tooltip keeps the full path, and HexArgb keeps the colour's alpha in the style
// sheet.
void PpCreateProjectDialog::_showFolder() {
  const bool none = !_folder || _folder->isEmpty();
  const QString text = none ? QStringLiteral("请选择文件夹") : *_folder;
  const QColor colour = none ? QColor::fromRgba(app_style::kSecondaryText) : QColor(Qt::white);
  _folderLabel->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(colour.name(QColor::HexArgb)));
  _folderLabel->setToolTip(none ? QString() : text);
  _folderLabel->setText(_folderLabel->fontMetrics().elidedText(text, Qt::ElideRight, _folderLabel->width()));
}

bool PpCreateProjectDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _folderLabel && event->type() == QEvent::Resize) _showFolder();
  return ContentDialog::eventFilter(watched, event);
}

void PpCreateProjectDialog::_chooseFolder() {
  // The lambda captures nothing and takes its state as parameters, because these are copied into
  // the coroutine while captures would vanish with the temporary lambda at the first wait.
  [](PpCreateProjectDialog* self, std::shared_ptr<bool> alive) -> QCoro::Task<> {
    auto picking = self->_pickFolder();
    const std::optional<QString> picked = co_await picking;
    // The flag is tested before self is touched, as the dialog may have been destroyed while the
    // picker was open. A cancelled or empty pick keeps the previous folder.
    if (!*alive || !picked || picked->isEmpty()) co_return;
    self->_takeFolder(*picked);
  }(this, _alive);
}

void PpCreateProjectDialog::_takeFolder(const QString& folder) {
  _folder = folder;
  // Only a blank name is replaced, so a typed name, or one taken from an earlier folder, survives
  // a new choice.
  if (_name->text().trimmed().isEmpty()) _name->setText(ppFolderProjectName(folder));
  _showFolder();
}

void PpCreateProjectDialog::setBusy(bool busy) {
  _busy = busy;
  for (QWidget* input : std::initializer_list<QWidget*>{_name, _choose, _pickBox, _retouchBox, _cancel, _create}) {
    // The two combo boxes are null when there were no presets to offer.
    if (input) input->setEnabled(!busy);
  }
  _create->setText(busy ? QString() : QStringLiteral("创建"));
  _ring->setVisible(busy);
}

void PpCreateProjectDialog::closeDialog() { DialogRoute::finishOf(this); }

// A dialog without a route counts as closed, as does one whose route has finished.
bool PpCreateProjectDialog::isOpen() const {
  const DialogRoute* route = DialogRoute::of(this);
  return route != nullptr && !route->isFinished();
}

QString PpCreateProjectDialog::enteredName() const { return _name->text().trimmed(); }

// Nothing is returned without a box or a selection; otherwise the id stored with the item by
// _buildBody.
std::optional<std::int64_t> PpCreateProjectDialog::pickPresetId() const {
  if (!_pickBox || _pickBox->currentIndex() < 0) return std::nullopt;
  return _pickBox->currentData().toLongLong();
}

std::optional<std::int64_t> PpCreateProjectDialog::retouchPresetId() const {
  if (!_retouchBox || _retouchBox->currentIndex() <= 0) return std::nullopt;
  return _retouchBox->currentData().toLongLong();
}

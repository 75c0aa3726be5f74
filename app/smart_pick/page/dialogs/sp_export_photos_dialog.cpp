/*
 * Keeps the ticked kinds, the companion switch and the companion folder as the dialog's state and
 * derives what the widgets show from them. The handlers of the boxes and of the folder button
 * change that state and then call _sync(), which recounts the photos and refreshes the widgets.
 * _onExport() selects and checks again, asks for the destination, closes the dialog and only then
 * starts the run.
 */
#include "smart_pick/page/dialogs/sp_export_photos_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/common_dialog.h"
#include "page/component/common/dialog_route.h"
#include "smart_pick/controller/sp_export_marks.h"

namespace {

// The order of the boxes from left to right. _kinds is indexed by the enum's value and has six
// places, so a further kind needs a larger array as well as a label in kindLabel().
constexpr SpExportMarkKind kKinds[] = {SpExportMarkKind::normal,        SpExportMarkKind::closedEye,
                                       SpExportMarkKind::blur,          SpExportMarkKind::overexposure,
                                       SpExportMarkKind::underexposure, SpExportMarkKind::duplicate};

QString kindLabel(SpExportMarkKind kind) {
  switch (kind) {
    case SpExportMarkKind::normal: return QStringLiteral("正常");
    case SpExportMarkKind::closedEye: return QStringLiteral("闭眼");
    case SpExportMarkKind::blur: return QStringLiteral("模糊");
    case SpExportMarkKind::overexposure: return QStringLiteral("过曝");
    case SpExportMarkKind::underexposure: return QStringLiteral("欠曝");
    case SpExportMarkKind::duplicate: return QStringLiteral("重复");
  }
  // Reached only by a value outside the listed kinds, which gets an empty label.
  return {};
}

QLabel* secondary(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(app_style::styleSheetColour(app_style::kSecondaryText)));
  return label;
}

}  // namespace

SpExportPhotosDialog::SpExportPhotosDialog(SpExportDialogDeps deps, QWidget* parent)
    : QWidget(parent), _deps(std::move(deps)) {
  const SpCompanionLabels labels = spCompanionLabels(_deps.images);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(14);
  auto* title = new QLabel(QStringLiteral("导出照片"));
  title->setObjectName(QString::fromLatin1(app_style_names::kDialogTitle));
  QFont font = title->font();
  font.setPixelSize(20);
  font.setWeight(QFont::DemiBold);
  title->setFont(font);
  column->addWidget(title);

  auto* panel = new QFrame;
  panel->setObjectName(QStringLiteral("spExportKinds"));
  // The id selector keeps the background and the radius off the labels and boxes inside the panel.
  panel->setStyleSheet(QStringLiteral("#spExportKinds { background: rgba(255, 255, 255, 10); border-radius: 8px; }"));
  auto* kinds = new QVBoxLayout(panel);
  kinds->setContentsMargins(14, 12, 14, 12);
  kinds->setSpacing(8);
  kinds->addWidget(new QLabel(QStringLiteral("可选标记：")));
  kinds->addWidget(secondary(QStringLiteral("至少命中一项勾选；照片上若仍有未勾选的问题类型，则不导出。")));
  auto* boxes = new QHBoxLayout;
  boxes->setSpacing(12);
  for (SpExportMarkKind kind : kKinds) {
    auto* box = new QCheckBox(kindLabel(kind));
    // clicked comes from a press and not from setChecked(), so _sync() can set the boxes without
    // coming back here.
    connect(box, &QCheckBox::clicked, this, [this, kind](bool ticked) {
      if (ticked) {
        _selected.insert(kind);
      } else {
        _selected.erase(kind);
      }
      _sync();
    });
    _kinds[static_cast<std::size_t>(kind)] = box;
    boxes->addWidget(box);
  }
  boxes->addStretch(1);
  kinds->addLayout(boxes);
  _count = new QLabel;
  kinds->addWidget(_count);
  column->addWidget(panel);

  _companions = new QCheckBox(labels.checkbox);
  connect(_companions, &QCheckBox::clicked, this, [this](bool on) {
    _withCompanions = on;
    _sync();
  });
  column->addWidget(_companions, 0, Qt::AlignLeft);  // as wide as its text: the press lands on it
  _folderRow = new QWidget;
  auto* folder = new QHBoxLayout(_folderRow);
  folder->setContentsMargins(0, 0, 0, 0);
  folder->addWidget(new QLabel(labels.folder));
  _folderField = secondary({});
  _folderField->setWordWrap(false);
  // The Ignored policy keeps a long path's width out of the layout, so it cannot widen the dialog;
  // _sync() shortens the text to the width the field gets.
  _folderField->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  folder->addWidget(_folderField, 1);
  _choose = new QPushButton(QStringLiteral("选择"));
  _choose->setObjectName(QString::fromLatin1(app_style_names::kPlainButton));
  connect(_choose, &QPushButton::clicked, this, [this] {
    const QString chosen = _deps.chooseFolder ? _deps.chooseFolder() : QString();
    // An empty answer leaves the folder chosen earlier in place.
    if (!chosen.isEmpty()) _companionFolder = chosen;
    _sync();
  });
  folder->addWidget(_choose);
  column->addWidget(_folderRow);
  column->addStretch(1);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  _cancel = new QPushButton(QStringLiteral("取消"));
  _cancel->setObjectName(QString::fromLatin1(app_style_names::kPlainButton));
  _export = new QPushButton(QStringLiteral("导出"));
  _export->setObjectName(QString::fromLatin1(app_style_names::kFilledButton));
  for (QPushButton* button : {_cancel, _export}) {
    button->setFixedSize(104, 36);
    button->setCursor(Qt::PointingHandCursor);
    actions->addWidget(button);
  }
  column->addLayout(actions);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_export, &QPushButton::clicked, this, &SpExportPhotosDialog::_onExport);
  // Comes last because _sync() dereferences the widgets built above.
  _sync();
}

void SpExportPhotosDialog::_sync() {
  const std::size_t count = spExportSelection(_deps.images, _selected).size();
  for (SpExportMarkKind kind : kKinds) kindBox(kind)->setChecked(_selected.contains(kind));
  _count->setText(spExportCountText(count));
  _companions->setChecked(_withCompanions);
  // Hiding the row leaves _companionFolder as it is, so ticking the box again brings the same
  // folder back.
  _folderRow->setVisible(_withCompanions);
  const QString shown = _companionFolder.value_or(QStringLiteral("未选择"));
  _folderField->setToolTip(shown);
  // The cut falls in the middle, which keeps the start and end of the path readable, and the
  // tooltip has it whole. The floor of 120 serves a field that is still narrow: a width of 40
  // elides to 120, one of 260 to 260.
  _folderField->setText(
      _folderField->fontMetrics().elidedText(shown, Qt::ElideMiddle, std::max(120, _folderField->width())));
  _export->setEnabled(spExportAllowed(count, _withCompanions, _companionFolder));
}

void SpExportPhotosDialog::_onExport() {
  std::vector<SpImage> photos = spExportSelection(_deps.images, _selected);
  // The same condition as for the button's enabled state, tested on the fresh selection before a
  // destination is asked for.
  if (!spExportAllowed(photos.size(), _withCompanions, _companionFolder)) return;
  const QString destination = _deps.chooseFolder ? _deps.chooseFolder() : QString();
  if (destination.isEmpty()) return;  // the dialog stays
  // A folder chosen before the box was unticked is still stored, but it is not handed over.
  const std::optional<QString> companions = _withCompanions ? _companionFolder : std::nullopt;
  DialogRoute::finishOf(this);
  if (_deps.onExport) _runs.keep(_deps.onExport(std::move(photos), destination, _withCompanions, companions));
}

void showSpExportPhotosDialog(QWidget* context, SpExportDialogDeps deps) {
  CommonDialogOptions frame;
  frame.width = SpExportPhotosDialog::kMaxWidth;
  frame.height = SpExportPhotosDialog::kMaxHeight;
  // The content draws its own title, so the frame's header stays off.
  frame.showHeader = false;
  DialogRoute::open(context, std::make_unique<CommonDialog>(frame, std::make_unique<SpExportPhotosDialog>(std::move(deps))));
}

#include "page/component/face_cluster/fc_copy_to_scenes_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "page/component/face_cluster/fc_scene_editor_rules.h"
#include "page/face_cluster/view/fc_uncluster_tiles.h"

namespace {

QPushButton* link(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; }")
                            .arg(QColor::fromRgba(kFcSelectionGreen).name()));
  return button;
}

QPushButton* actionButton(ContentDialog& dialog, const QString& text, const char* style) {
  auto button = std::make_unique<QPushButton>(text);
  button->setObjectName(QString::fromLatin1(style));
  QPushButton* raw = button.get();
  dialog.addAction(dialogActionSized(std::move(button)));
  return raw;
}

}  // namespace

FcCopyToScenesDialog::FcCopyToScenesDialog(std::vector<FcSceneClusterRow> candidates, QWidget* parent)
    : ContentDialog(parent), _candidates(std::move(candidates)) {
  setTitle(QStringLiteral("复制到场景"));
  setBody(_buildBody());
  _cancel = actionButton(*this, QStringLiteral("取消"), app_style_names::kPlainButton);
  _copy = actionButton(*this, QStringLiteral("复制"), app_style_names::kFilledButton);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_copy, &QPushButton::clicked, this, [this] {
    if (_chosen.empty()) return;
    QVariantList ids;
    for (const std::int64_t id : _chosen) ids.push_back(QVariant::fromValue(id));
    DialogRoute::finishOf(this, QVariant(ids));
  });
  setBounds(420, std::nullopt);
  _refresh();
}

QCoro::Task<std::optional<std::vector<std::int64_t>>> FcCopyToScenesDialog::show(QWidget* context,
                                                                                 std::vector<FcSceneClusterRow> candidates) {
  auto shown = showMyDialog(context, std::make_unique<FcCopyToScenesDialog>(std::move(candidates)));
  const DialogResult result = co_await shown;
  if (!result) co_return std::nullopt;
  std::vector<std::int64_t> ids;
  for (const QVariant& id : result->toList()) ids.push_back(id.toLongLong());
  co_return ids;
}

std::unique_ptr<QWidget> FcCopyToScenesDialog::_buildBody() {
  auto body = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(body.get());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* text = new QLabel(QStringLiteral("勾选一个或多个场景，当前选中的照片将同时加入这些场景（已存在的关联不会重复添加）。"), body.get());
  text->setWordWrap(true);
  layout->addWidget(text);

  auto* bar = new QWidget(body.get());
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(0, 0, 0, 0);
  barLayout->addWidget(new QLabel(QStringLiteral("🖼 目的场景"), bar));
  _count = new QLabel(bar);
  barLayout->addWidget(_count);
  barLayout->addStretch(1);
  _selectAll = link(QStringLiteral("全选"), bar);
  _clear = link(QStringLiteral("清空"), bar);
  barLayout->addWidget(_selectAll);
  barLayout->addWidget(_clear);
  layout->addWidget(bar);
  connect(_selectAll, &QPushButton::clicked, this, [this] {
    _chosen.clear();
    for (const FcSceneClusterRow& row : _candidates) _chosen.push_back(row.scene.id);
    _refresh();
  });
  connect(_clear, &QPushButton::clicked, this, [this] {
    _chosen.clear();
    _refresh();
  });

  _list = new QScrollArea(body.get());
  _list->setWidgetResizable(true);
  _list->setFixedHeight(fcCopySceneListHeight(static_cast<int>(_candidates.size())));
  auto* rows = new QWidget(_list);
  auto* rowsLayout = new QVBoxLayout(rows);
  rowsLayout->setContentsMargins(0, 0, 0, 0);
  rowsLayout->setSpacing(1);  // the thin lines between rows
  for (std::size_t i = 0; i < _candidates.size(); ++i) {
    auto* row = new QPushButton(rows);
    row->setFixedHeight(49);
    row->setCursor(Qt::PointingHandCursor);
    rowsLayout->addWidget(row);
    _rows.push_back(row);
    connect(row, &QPushButton::clicked, this, [this, i] { toggle(static_cast<int>(i)); });
  }
  rowsLayout->addStretch(1);
  _list->setWidget(rows);
  layout->addWidget(_list);
  return body;
}

void FcCopyToScenesDialog::toggle(int position) {
  const std::int64_t id = _candidates.at(static_cast<std::size_t>(position)).scene.id;
  if (std::erase(_chosen, id) == 0) _chosen.push_back(id);
  _refresh();
}

void FcCopyToScenesDialog::_refresh() {
  const bool any = !_chosen.empty();
  _count->setText(QStringLiteral("已选 %1 个").arg(_chosen.size()));
  _count->setStyleSheet(any ? QStringLiteral("color: %1; font-weight: bold;").arg(QColor::fromRgba(kFcSelectionGreen).name())
                            : QStringLiteral("color: %1;").arg(QColor::fromRgba(app_style::kSecondaryText).name(QColor::HexArgb)));
  for (std::size_t i = 0; i < _rows.size(); ++i) {
    const FcSceneClusterRow& candidate = _candidates[i];
    const bool chosen = std::find(_chosen.begin(), _chosen.end(), candidate.scene.id) != _chosen.end();
    const QString name = fcSceneDisplayName(candidate.scene.id, candidate.scene.name);
    _rows[i]->setText((chosen ? QStringLiteral("☑  ") : QStringLiteral("☐  ")) + name);
    _rows[i]->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 12px; border: none; "
                                           "background: %1; font-weight: %2; }"
                                           "QPushButton:hover { background: %3; }")
                                .arg(chosen ? QStringLiteral("rgba(0,230,75,0.15)") : QStringLiteral("transparent"),
                                     chosen ? QStringLiteral("600") : QStringLiteral("400"),
                                     chosen ? QStringLiteral("rgba(0,230,75,0.2)") : QStringLiteral("rgba(255,255,255,0.05)")));
  }
  _copy->setEnabled(any);
}

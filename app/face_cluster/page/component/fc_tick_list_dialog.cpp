#include "face_cluster/page/component/fc_tick_list_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "face_cluster/page/view/fc_uncluster_tiles.h"

namespace {

QPushButton* makeLink(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; }")
                            .arg(QColor::fromRgba(kFcSelectionGreen).name()));
  return button;
}

QPushButton* addActionButton(ContentDialog& dialog, const QString& text, const char* objectName) {
  auto button = std::make_unique<QPushButton>(text);
  button->setObjectName(QString::fromLatin1(objectName));
  QPushButton* raw = button.get();
  dialog.addAction(dialogActionSized(std::move(button)));
  return raw;
}

}  // namespace

FcTickListDialog::FcTickListDialog(const FcTickListTexts& texts, std::vector<FcTickRow> rows, int listHeight,
                                   QWidget* parent)
    : ContentDialog(parent), _rows(std::move(rows)) {
  setTitle(texts.title);
  setBody(_buildBody(texts, listHeight));
  _cancel = addActionButton(*this, QStringLiteral("取消"), app_style_names::kPlainButton);
  _copy = addActionButton(*this, QStringLiteral("复制"), app_style_names::kFilledButton);
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_copy, &QPushButton::clicked, this, [this] {
    if (_ticked.empty()) return;
    QVariantList ids;
    for (const std::int64_t id : _ticked) ids.push_back(QVariant::fromValue(id));
    DialogRoute::finishOf(this, QVariant(ids));
  });
  setBounds(420, std::nullopt);
  _refresh();
}

QCoro::Task<std::optional<std::vector<std::int64_t>>> FcTickListDialog::showTicks(QWidget* context,
                                                                                std::unique_ptr<FcTickListDialog> dialog) {
  auto shown = showMyDialog(context, std::move(dialog));
  const DialogResult result = co_await shown;
  if (!result) co_return std::nullopt;
  std::vector<std::int64_t> ids;
  for (const QVariant& id : result->toList()) ids.push_back(id.toLongLong());
  co_return ids;
}

std::unique_ptr<QWidget> FcTickListDialog::_buildBody(const FcTickListTexts& texts, int listHeight) {
  auto body = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(body.get());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* intro = new QLabel(texts.intro, body.get());
  intro->setWordWrap(true);
  layout->addWidget(intro);

  auto* bar = new QWidget(body.get());
  auto* barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(0, 0, 0, 0);
  barLayout->addWidget(new QLabel(texts.heading, bar));
  _count = new QLabel(bar);
  barLayout->addWidget(_count);
  barLayout->addStretch(1);
  _selectAll = makeLink(QStringLiteral("全选"), bar);
  _clear = makeLink(QStringLiteral("清空"), bar);
  barLayout->addWidget(_selectAll);
  barLayout->addWidget(_clear);
  layout->addWidget(bar);
  connect(_selectAll, &QPushButton::clicked, this, [this] {
    _ticked.clear();
    for (const FcTickRow& row : _rows) _ticked.push_back(row.id);
    _refresh();
  });
  connect(_clear, &QPushButton::clicked, this, [this] {
    _ticked.clear();
    _refresh();
  });

  _list = new QScrollArea(body.get());
  _list->setWidgetResizable(true);
  _list->setFixedHeight(listHeight);
  auto* rows = new QWidget(_list);
  auto* rowsLayout = new QVBoxLayout(rows);
  rowsLayout->setContentsMargins(0, 0, 0, 0);
  rowsLayout->setSpacing(1);  // the thin lines between rows
  for (std::size_t i = 0; i < _rows.size(); ++i) {
    auto* row = new QPushButton(rows);
    row->setFixedHeight(49);
    row->setCursor(Qt::PointingHandCursor);
    rowsLayout->addWidget(row);
    _rowButtons.push_back(row);
    connect(row, &QPushButton::clicked, this, [this, i] { toggle(static_cast<int>(i)); });
  }
  rowsLayout->addStretch(1);
  _list->setWidget(rows);
  layout->addWidget(_list);
  return body;
}

void FcTickListDialog::toggle(int position) {
  const std::int64_t id = _rows.at(static_cast<std::size_t>(position)).id;
  if (std::erase(_ticked, id) == 0) _ticked.push_back(id);
  _refresh();
}

void FcTickListDialog::_refresh() {
  const bool any = !_ticked.empty();
  _count->setText(QStringLiteral("已选 %1 个").arg(_ticked.size()));
  _count->setStyleSheet(any ? QStringLiteral("color: %1; font-weight: bold;").arg(QColor::fromRgba(kFcSelectionGreen).name())
                            : QStringLiteral("color: %1;").arg(QColor::fromRgba(app_style::kSecondaryText).name(QColor::HexArgb)));
  for (std::size_t i = 0; i < _rowButtons.size(); ++i) {
    const FcTickRow& row = _rows[i];
    const bool ticked = std::find(_ticked.begin(), _ticked.end(), row.id) != _ticked.end();
    _rowButtons[i]->setText((ticked ? QStringLiteral("☑  ") : QStringLiteral("☐  ")) + row.text);
    _rowButtons[i]->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 12px; border: none; "
                                                 "background: %1; font-weight: %2; }"
                                                 "QPushButton:hover { background: %3; }")
                                      .arg(ticked ? QStringLiteral("rgba(0,230,75,0.15)") : QStringLiteral("transparent"),
                                           ticked ? QStringLiteral("600") : QStringLiteral("400"),
                                           ticked ? QStringLiteral("rgba(0,230,75,0.2)") : QStringLiteral("rgba(255,255,255,0.05)")));
  }
  _copy->setEnabled(any);
}

/*
 * Joins a text field and a button in one row and keeps the folder nowhere but in the field, so a
 * typed and a chosen path are read back alike through folder(). The button starts browse(), a
 * coroutine that waits for the chooser and writes the field only if the row and its dialog are
 * still there.
 */
#include "face_cluster/page/component/fc_folder_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"

FcFolderField::FcFolderField(FilePickers::PickFolder pickDirectory, QWidget* parent)
    : QWidget(parent), _pickDirectory(std::move(pickDirectory)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  _field = new QLineEdit(this);
  _field->setPlaceholderText(QStringLiteral("请选择头像照片所在文件夹"));
  row->addWidget(_field, 1);
  _browse = new QPushButton(QStringLiteral("浏览…"), this);
  _browse->setObjectName(QString::fromLatin1(app_style_names::kPlainButton));
  _browse->setFixedWidth(kBrowseWidth);
  _browse->setCursor(Qt::PointingHandCursor);
  connect(_browse, &QPushButton::clicked, this, [this] { browse(); });
  row->addWidget(_browse);
}

QString FcFolderField::folder() const { return _field->text().trimmed(); }

void FcFolderField::clear() { _field->clear(); }

QCoro::Task<> FcFolderField::browse() {
  if (!_pickDirectory) co_return;
  // The row can be deleted during the await, so after it members are reached through this guarded
  // pointer only.
  const QPointer<FcFolderField> self(this);
  const FilePickers::PickFolder pick = _pickDirectory;  // the row may go while the chooser is open
  auto picking = pick();
  const std::optional<QString> chosen = co_await picking;
  // No answer from the chooser leaves the earlier text in place.
  if (!chosen || !self) co_return;
  const DialogRoute* route = DialogRoute::of(self);
  if (route != nullptr && route->isFinished()) co_return;  // its dialog was closed meanwhile
  self->_field->setText(*chosen);
}

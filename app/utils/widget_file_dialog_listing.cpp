/*
 * Replaces the display text of folder types and modification dates as it passes through the proxy,
 * and leaves other roles and columns to the base class.
 */
#include "utils/widget_file_dialog_listing.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>

namespace {

// The columns of Qt's file model.
constexpr int kTypeColumn = 2;
constexpr int kModifiedColumn = 3;

}  // namespace

WidgetFileDialogListing::WidgetFileDialogListing(QObject* parent) : QIdentityProxyModel(parent) {}

QVariant WidgetFileDialogListing::data(const QModelIndex& index, int role) const {
  const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
  // The cast gives null when the source is unset or another kind of model, which has no isDir or
  // lastModified to ask.
  if (role != Qt::DisplayRole || files == nullptr || !index.isValid()) return QIdentityProxyModel::data(index, role);
  const QModelIndex source = mapToSource(index);
  if (index.column() == kTypeColumn && files->isDir(source)) return QStringLiteral("文件夹");
  if (index.column() == kModifiedColumn) {
    const QDateTime modified = files->lastModified(source);
    if (modified.isValid()) return QLocale(QLocale::Chinese, QLocale::China).toString(modified, QLocale::ShortFormat);
  }
  return QIdentityProxyModel::data(index, role);
}

// The widget file dialog's listing in the app's language. Qt's file model names every folder's type with
// a text its Chinese catalogue lacks ("Folder") and writes dates in the system's locale, which on a
// desktop without a Chinese locale gives "31 Dec 2026"; this proxy gives both in Chinese.
#pragma once

#include <QIdentityProxyModel>

#include "app_export.h"

class APP_EXPORT WidgetFileDialogListing final : public QIdentityProxyModel {
  Q_OBJECT

 public:
  explicit WidgetFileDialogListing(QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

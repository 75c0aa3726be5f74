// The dialog "证件照规格": a search box, the category tabs while nothing is searched, and the list of
// specifications of the chosen category (or of every category that matches the search, each with its
// category's label). A click on a row closes the dialog with that specification chosen.
#pragma once

#include <QDialog>
#include <QString>

#include <optional>

#include "app_export.h"
#include "portrait_matting/service/id_photo_specs_config.h"

class QLineEdit;
class QVBoxLayout;
class QHBoxLayout;
class QPushButton;

class APP_EXPORT PmIdPhotoSpecDialog : public QDialog {
  Q_OBJECT

 public:
  PmIdPhotoSpecDialog(IdPhotoSpecsConfig config, QString category, QString highlightedId, QWidget* parent = nullptr);

  const QString& selectedCategory() const { return _category; }
  const QString& highlightedId() const { return _highlightedId; }
  // The rows shown, by specification id, in order.
  QStringList shownIds() const;
  QPushButton* rowButton(const QString& specId) const;
  QPushButton* tabButton(const QString& categoryId) const;
  QLineEdit* searchBox() const { return _search; }

 Q_SIGNALS:
  void picked(const QString& specId);

 private:
  void rebuild();
  void rebuildTabs();
  void rebuildList();

  IdPhotoSpecsConfig _config;
  QString _category;
  QString _highlightedId;
  QLineEdit* _search = nullptr;
  QWidget* _tabs = nullptr;
  QHBoxLayout* _tabsLayout = nullptr;
  QVBoxLayout* _list = nullptr;
};

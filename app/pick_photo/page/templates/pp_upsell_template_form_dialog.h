// The form of one package template, "新建模板" or "编辑模板": its own header with a close button, the shared
// package fields, "所属分类" ("未分类" first, then every category in the given order) and "保存". Saving
// checks the fields, inserts the new template or writes the edited one (keeping its creation time), closes,
// runs the after-save step and shows "已保存". The close button and Escape close without saving.
#pragma once

#include <qcoro/qcorotask.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/pp_upsell_template.h"
#include "utils/view_util.h"

class AppDatabase;
class PpPackageFormFields;
class PpSettingsDialogHeader;
class QComboBox;
class QPushButton;

struct PpTemplateFormDeps {
  AppDatabase& database;
  std::vector<PpUpsellTemplateCategory> categories;
  std::optional<PpUpsellTemplate> existing;  // none: a new template
  std::function<void()> onSaved;
  std::shared_ptr<ViewUtil> view;  // the info bars; none: none shown
};

class APP_EXPORT PpUpsellTemplateFormDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 440;
  static constexpr int kMaxHeight = 800;

  explicit PpUpsellTemplateFormDialog(PpTemplateFormDeps deps, QWidget* parent = nullptr);

  static QCoro::Task<> open(QWidget* context, PpTemplateFormDeps deps);

  PpSettingsDialogHeader* header() const { return _header; }
  PpPackageFormFields* fields() const { return _fields; }
  QComboBox* categoryBox() const { return _category; }
  QPushButton* saveButton() const { return _saveButton; }

 private:
  QCoro::Task<> _save();

  PpTemplateFormDeps _deps;
  bool _saving = false;
  PpSettingsDialogHeader* _header = nullptr;
  PpPackageFormFields* _fields = nullptr;
  QComboBox* _category = nullptr;
  QPushButton* _saveButton = nullptr;
};

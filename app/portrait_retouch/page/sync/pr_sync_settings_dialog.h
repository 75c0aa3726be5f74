// The choice of what a sync copies: three groups (colour, portrait, crop), each a box that is on, off or
// mixed over its leaves, opened and closed by its chevron. Every opening starts from the defaults (all but
// the crop and its turns); "立即同步" is offered while any leaf is on.
#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "app_export.h"
#include "page/component/common/content_dialog.h"
#include "portrait_retouch/page/state/pr_sync_settings.h"

class QCheckBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;

class APP_EXPORT PrSyncSettingsDialog final : public ContentDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 420;
  static constexpr int kMaxHeight = 500;
  enum class Group { Color, Portrait, Crop };

  PrSyncSettingsDialog(int selectedCount, std::function<void(const PrSyncSettings&)> onSync, QWidget* parent = nullptr);

  const PrSyncSettings& settings() const { return _settings; }
  QCheckBox* groupBox(Group group) const;
  QToolButton* chevron(Group group) const;
  // The row of a leaf, by its label; nullptr when none has it.
  QWidget* leafRow(const QString& label) const;
  QCheckBox* leafBox(const QString& label) const;
  QPushButton* syncButton() const { return _sync; }
  QPushButton* cancelButton() const { return _cancel; }

 private:
  struct Leaf {
    QString label;
    bool PrSyncSettings::*flag;
    QWidget* row = nullptr;
    QCheckBox* box = nullptr;
  };
  struct GroupView {
    Group group;
    QString title;
    std::vector<Leaf> leaves;
    bool open = false;
    QCheckBox* box = nullptr;
    QToolButton* chevron = nullptr;
    QWidget* leafColumn = nullptr;
  };

  QWidget* _buildGroup(GroupView& group, QWidget* parent);
  void _toggleGroup(GroupView& group);
  void _redraw();

  PrSyncSettings _settings;
  std::vector<GroupView> _groups;
  QWidget* _groupsView = nullptr;
  QWidget* _scroll = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _sync = nullptr;
};

// The basic pick options of a project's settings or of a pick preset, as one column: "选片方式", "汰片模式"
// (only in tick mode), "选片备注", "标签设置" with its tag list while on, "置顶推荐" and "照片随机打乱". Every
// control sets its field in the shared options object and the column shows that object again, so the
// controls always show its values; a toggle shows on for any value above 0 and stores 1 or 0.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/pp_pick_options.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class ToggleSwitch;

enum class PpPickOptionField { PickMode, PassMode, Remark, Tagging, Tags, PinFirst, RandomOrder };

struct PpPickOptionsColumnHooks {
  // After a control set its field and the column showed the options again.
  std::function<void(PpPickOptionField)> changed;
  // The "汰片模式" toggle asks for `on`; the owner sets the field itself. None: the field is set at once.
  std::function<void(bool on)> switchPassMode;
};

class APP_EXPORT PpPickOptionsColumn : public QWidget {
  Q_OBJECT

 public:
  PpPickOptionsColumn(std::shared_ptr<PpPickOptions> options, PpPickOptionsColumnHooks hooks,
                      QWidget* parent = nullptr);

  // Shows the options object's values again.
  void refresh();

  QComboBox* pickModeBox() const { return _mode; }
  ToggleSwitch* toggle(PpPickOptionField field) const;
  // The row of a field (label, control and hint).
  QWidget* row(PpPickOptionField field) const;
  QWidget* tagList() const { return _tagList; }
  QPushButton* addTagButton() const { return _addTag; }
  // The chips of the tag list in order: each its text label and its remove mark.
  struct Chip {
    QLabel* text;
    QToolButton* remove;
  };
  const std::vector<Chip>& chips() const { return _chips; }

 private:
  struct Toggle {
    PpPickOptionField field;
    std::int64_t PpPickOptions::*member;
    QWidget* row;
    ToggleSwitch* control;
  };

  QWidget* _optionRow(const QString& label, QWidget* control, const QString& hint, int controlGap);
  void _addToggle(PpPickOptionField field, std::int64_t PpPickOptions::*member, const QString& label,
                  const QString& hint);
  void _toggled(const Toggle& toggle, bool on);
  void _set(PpPickOptionField field, const std::function<void(PpPickOptions&)>& change);
  void _showTags();
  void _addTagChip(const QString& tag);

  std::shared_ptr<PpPickOptions> _options;
  PpPickOptionsColumnHooks _hooks;
  QComboBox* _mode = nullptr;
  QWidget* _modeRow = nullptr;
  std::vector<Toggle> _toggles;
  QWidget* _tagList = nullptr;
  QPushButton* _addTag = nullptr;
  std::vector<Chip> _chips;
};

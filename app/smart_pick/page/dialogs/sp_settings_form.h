// The editor of a project's detection settings: closed eyes (with the group-photo exception and its people
// count), underexposure, overexposure, blur (with the clear-face exception) and duplicates, each with its
// switch and its sensitivity or similarity. It edits a working copy taken from its input once; the rows of
// a detector switched off are dimmed and deaf but keep their values, which are saved with the rest.
#pragma once

#include <QWidget>

#include <array>
#include <memory>

#include "app_export.h"
#include "smart_pick/data/sp_smart_pick_settings.h"
#include "utils/app_clock.h"

class FlatTripleSwitch;
class QCheckBox;
class QLineEdit;
class SpHelpDot;
class ToggleSwitch;
class ViewUtil;

enum class SpSettingsSection { closedEye, underexposure, overexposure, blur, duplicate };

class APP_EXPORT SpSmartPickSettingsForm : public QWidget {
  Q_OBJECT

 public:
  // The help dots wait for the pointer on `clock`.
  SpSmartPickSettingsForm(const SpSmartPickSettings& initial, std::shared_ptr<AppClock> clock,
                          QWidget* parent = nullptr);

  // False, with the warning "请填写合影人数" through `view` and the focus on the people field, when the
  // group exception is ticked and the people count is empty, not a number or below 1.
  bool validate(ViewUtil& view);
  // The working copy with the parsed people count (also while the group exception is off).
  SpSmartPickSettings buildResult() const;
  const SpSmartPickSettings& working() const { return _s; }

  ToggleSwitch* sectionSwitch(SpSettingsSection section) const { return _switches[index(section)]; }
  // The sensitivity of a detector, or the similarity of the duplicates.
  FlatTripleSwitch* levelSwitch(SpSettingsSection section) const { return _levels[index(section)]; }
  SpHelpDot* helpDot(SpSettingsSection section) const { return _helpDots[index(section)]; }
  // The rows under a section's title.
  QWidget* sectionRows(SpSettingsSection section) const { return _rows[index(section)]; }
  QCheckBox* groupCheckBox() const { return _group; }
  QLineEdit* peopleField() const { return _people; }
  QCheckBox* faceClearCheckBox() const { return _faceClear; }

 private:
  static constexpr std::size_t index(SpSettingsSection section) { return static_cast<std::size_t>(section); }
  QWidget* _section(SpSettingsSection section, const QString& title, const QString& help, QWidget* rows);
  QWidget* _levelRow(SpSettingsSection section, const QString& label, const QStringList& segments);
  QWidget* _groupRow();
  void _change(const SpSmartPickSettingsChanges& changes);
  void _sync();

  SpSmartPickSettings _s;
  std::shared_ptr<AppClock> _clock;
  std::array<SpHelpDot*, 5> _helpDots{};
  std::array<ToggleSwitch*, 5> _switches{};
  std::array<FlatTripleSwitch*, 5> _levels{};
  std::array<QWidget*, 5> _rows{};
  QCheckBox* _group = nullptr;
  QLineEdit* _people = nullptr;
  QCheckBox* _faceClear = nullptr;
};

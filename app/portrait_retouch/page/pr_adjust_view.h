// The portrait panel: skin, face (by tab), hair, detail and body sections. Unlike the colour panel it hands
// every value of a drag to the page at once and commits at the end; link buttons change without a commit.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/page/pr_change_protocol.h"
#include "portrait_retouch/page/pr_panel_section.h"
#include "portrait_retouch/page/pr_portrait_rows.h"
#include "utils/app_clock.h"

class CustomSlider;
class LeftRightSlider;
class PrTabRow;
class QVBoxLayout;

class APP_EXPORT PrAdjustView : public QWidget {
  Q_OBJECT

 public:
  PrAdjustView(PrAdjustStatePtr state, bool disabled, PrPanelCallbacks callbacks,
               std::shared_ptr<AppClock> clock = systemAppClock(), QWidget* parent = nullptr);
  ~PrAdjustView() override;

  void setAdjustState(PrAdjustStatePtr state);
  void setEditingDisabled(bool disabled);
  PrFaceTab faceTab() const { return _faceTab; }
  PrSectionHeader* sectionHeader(const QString& key) const;
  QWidget* sectionBody(const QString& key) const;
  PrTabRow* faceTabs() const { return _faceTabs; }

 private:
  struct Section {
    QString key;
    PrModule module;
    PrSectionHeader* header = nullptr;
    QWidget* body = nullptr;
    QVBoxLayout* rows = nullptr;
  };

  void build();
  void fillRows(Section& section);
  void addRow(QVBoxLayout* layout, const PrPortraitRow& row);
  void refresh();
  void send(PrAdjustStatePtr state);
  void commit();

  PrAdjustStatePtr _state;
  bool _disabled;
  PrPanelCallbacks _callbacks;
  std::shared_ptr<AppClock> _clock;
  PrSectionMap _expandedSections;
  PrFaceTab _faceTab = PrFaceTab::FaceShape;
  std::vector<Section> _sections;
  std::vector<PrSliderBinding> _sliders;
  std::vector<std::pair<PrPairRow, LeftRightSlider*>> _pairs;
  PrTabRow* _faceTabs = nullptr;
};

// The flyout of one tapped face: pick a donor of the same person and replace the face with it (smart or
// direct), or edit the face's own expression with a live preview. "确定" stores the choice through the
// detail controller, asking first when AI repaints over the face would be cleared; "还原" takes the face's
// replacement away. The flyout keeps its working values until it closes.
#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_face_model.h"
#include "optimal_group_photo/data/ogp_replacement_pair.h"
#include "optimal_group_photo/tools/ogp_face_flyout_values.h"
#include "utils/app_clock.h"

class AppFlyoutController;
class AppKeyValueStore;
class OgpExpressionEditPreview;
class OgpExpressionEditSliders;
class OgpFlyoutPillBar;
class OgpProjectDetailController;
class OgpReplaceSettingsPanel;
class OgpReplacementFacePickTile;
class QCheckBox;
class QGridLayout;
class QPushButton;
class QStackedWidget;
class ViewUtil;

inline constexpr char kOgpShowSelfFaceFileNamesKey[] = "ogp_replacement_show_self_face_file_names";

// What the page hands every face flyout.
struct OgpFaceFlyoutContext {
  QPointer<QWidget> page;  // the page's context: the flows stop when it is gone
  ViewUtil* view = nullptr;
  AppKeyValueStore* settings = nullptr;  // none: file names are never shown and the switch is not stored
  AppFlyoutController* flyouts = nullptr;
  std::shared_ptr<AppClock> clock;
};

class APP_EXPORT OgpFaceFlyout : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxHeight = 482;
  static constexpr int kMaxReplaceWidth = 498;
  static constexpr int kExpressionWidth = 581;
  static constexpr int kRightColumnWidth = 184;

  OgpFaceFlyout(OgpFaceFlyoutContext context, OgpProjectDetailController& controller, OgpFaceModel face,
                OgpReplacementPickSections sections, const std::optional<OgpReplacementWeights>& stored,
                QWidget* parent = nullptr);
  ~OgpFaceFlyout() override;

  OgpFaceFlyoutTab tab() const { return _tab; }
  void setTab(OgpFaceFlyoutTab tab);
  const OgpFaceFlyoutValues& current() const { return _current; }
  const OgpFaceFlyoutValues& committed() const { return _committed; }
  bool canConfirm() const;
  // Runs "确定"; stops quietly when the page goes while it waits.
  QCoro::Task<> commitFlyout();
  void chooseDonor(std::int64_t faceId);

  QPushButton* confirmButton() const { return _confirm; }
  QPushButton* restoreButton() const { return _restore; }
  QCheckBox* fileNameSwitch() const { return _fileNames; }
  OgpFlyoutPillBar* tabBar() const { return _tabBar; }
  OgpReplaceSettingsPanel* replaceSettings() const { return _settings; }
  OgpExpressionEditSliders* expressionSliders() const { return _sliders; }
  OgpExpressionEditPreview* expressionPreview() const { return _preview; }
  const std::vector<OgpReplacementFacePickTile*>& donorTiles() const { return _tiles; }
  QWidget* emptyDonorHint() const { return _emptyHint; }
  QWidget* previewSquare() const { return _previewSquare; }

 private:
  QWidget* _buildHeader();
  QWidget* _buildBody();
  QWidget* _buildDonorList();
  void _rebuildDonorTiles();
  void _ensureExpressionTab();
  void _setShowFileNames(bool on);
  void _refresh();
  void _close();

  OgpFaceFlyoutContext _context;
  QPointer<OgpProjectDetailController> _controller;
  OgpFaceModel _face;
  OgpReplacementPickSections _sections;
  OgpFaceFlyoutValues _committed;
  OgpFaceFlyoutValues _current;
  OgpFaceFlyoutTab _tab = OgpFaceFlyoutTab::replace;
  bool _showFileNames = false;
  int _previewNonce = 0;
  bool _committing = false;

  QPushButton* _confirm = nullptr;
  QPushButton* _restore = nullptr;
  QCheckBox* _fileNames = nullptr;
  OgpFlyoutPillBar* _tabBar = nullptr;
  QStackedWidget* _leftPages = nullptr;
  QStackedWidget* _rightPages = nullptr;
  QWidget* _donorHost = nullptr;
  QGridLayout* _donorGrid = nullptr;
  QWidget* _emptyHint = nullptr;
  QWidget* _previewSquare = nullptr;
  OgpReplaceSettingsPanel* _settings = nullptr;
  OgpExpressionEditSliders* _sliders = nullptr;
  OgpExpressionEditPreview* _preview = nullptr;
  std::vector<OgpReplacementFacePickTile*> _tiles;
};

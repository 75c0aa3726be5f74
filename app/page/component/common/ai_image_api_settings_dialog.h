// The AI image API settings: per preset, the vendor that serves it and the key, custom vendors (relays with
// their own base URL) defined, edited and deleted, and the result saved as the stored settings. Keys typed
// for a vendor are remembered per vendor, so switching vendors or tabs never loses one.
#pragma once

#include <QPointer>
#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <memory>

#include "app_export.h"
#include "page/component/common/content_dialog.h"
#include "service/ai_image/ai_image_api_settings.h"

class AiImageApiSettingsStorage;
class AiInpaintRemoteConfig;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class ViewUtil;

struct AiImageApiSettingsDialogServices {
  AiImageApiSettingsStorage* storage = nullptr;
  const AiInpaintRemoteConfig* remoteConfig = nullptr;  // none: the process's
  std::shared_ptr<ViewUtil> view;                       // the dialog's info bars; none: its own overlay
  // "删除服务商" and its question; none: the app's confirmation dialog.
  std::function<QCoro::Task<bool>(QWidget* context, QString title, QString content)> askConfirmation;
  std::function<void(QWidget* context, QString docId)> openHelpDocument;
};

class APP_EXPORT AiImageApiSettingsDialog final : public ContentDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 440;

  AiImageApiSettingsDialog(const AiImageApiSettings& settings, AiImageModelPreset firstPreset,
                           AiImageApiSettingsDialogServices services, QWidget* parent = nullptr);
  ~AiImageApiSettingsDialog() override;

  AiImageModelPreset activePreset() const { return _activeModel; }
  AiImageModelConnection draft(AiImageModelPreset preset) const;
  AiImageApiVendor chosenVendor(AiImageModelPreset preset) const;
  QList<AiImageApiVendor> customVendors(AiImageModelPreset preset) const;
  bool customFieldsShown(AiImageModelPreset preset) const;

  QPushButton* tab(AiImageModelPreset preset) const;
  QComboBox* vendorCombo(AiImageModelPreset preset) const;
  QToolButton* deleteButton(AiImageModelPreset preset) const;
  QLineEdit* nameBox(AiImageModelPreset preset) const;
  QLineEdit* baseUrlBox(AiImageModelPreset preset) const;
  QLineEdit* keyBox(AiImageModelPreset preset) const;
  QLabel* officialNotice(AiImageModelPreset preset) const;
  QLabel* laozhangNotice(AiImageModelPreset preset) const;
  QLabel* helpLink() const { return _helpLink; }
  QPushButton* saveButton() const { return _save; }
  QPushButton* cancelButton() const { return _cancel; }

  // Saving runs to its end (a validation message, a failure bar, or the dialog closed with true).
  QCoro::Task<> save();
  QCoro::Task<> deleteActiveCustomVendor();
  void switchModel(AiImageModelPreset preset);

 Q_SIGNALS:
  // The dialog asked to close: true after a successful save.
  void closeRequested(bool saved);

 private:
  struct PresetState;
  struct PresetPage;

  PresetState& state(AiImageModelPreset preset);
  const PresetState& state(AiImageModelPreset preset) const;
  PresetPage& page(AiImageModelPreset preset) const;

  std::unique_ptr<QWidget> buildBody();
  std::unique_ptr<QWidget> buildPage(AiImageModelPreset preset);
  void refresh(AiImageModelPreset preset);
  void refreshTabs();
  void finishWith(bool saved);

  void _applyVendor(AiImageModelPreset preset, const AiImageApiVendor& vendor);
  void _upsertCustomVendor(AiImageModelPreset preset, const AiImageApiVendor& vendor);
  void _rememberApiKey(AiImageModelPreset preset, const AiImageApiVendor& vendor, const QString& key);
  std::optional<QString> _cachedApiKey(AiImageModelPreset preset, const AiImageApiVendor& vendor) const;
  void _setApiKey(AiImageModelPreset preset, const QString& key);
  void _clearApiKey(AiImageModelPreset preset);
  void _restoreApiKeyForVendor(AiImageModelPreset preset, const AiImageApiVendor& vendor);
  void _syncActiveFromCtrls();
  void _syncModelFromCtrls(AiImageModelPreset preset);
  void _onVendorChanged(AiImageModelPreset preset, int index);
  void _onCustomBaseUrlChanged(const QString& text);
  bool _isDeletableCustomVendor(AiImageModelPreset preset) const;
  std::optional<QString> _validateCustomVendor(AiImageModelPreset preset) const;
  void _focusApiKeyIfEmpty();

  AiImageApiSettingsDialogServices _services;
  const AiInpaintRemoteConfig& _config;
  AiImageModelPreset _activeModel;
  std::array<std::unique_ptr<PresetState>, 2> _states;
  std::array<std::unique_ptr<PresetPage>, 2> _pages;
  bool _refreshing = false;
  bool _closed = false;
  QStackedWidget* _stack = nullptr;
  QLabel* _helpLink = nullptr;
  QPushButton* _save = nullptr;
  QPushButton* _cancel = nullptr;
};

// Loads the settings from `services.storage`, shows the dialog over the window of `context` with `preset`
// first, and completes with true only after a successful save.
APP_EXPORT QCoro::Task<bool> showAiImageApiSettingsDialog(QWidget* context, AiImageModelPreset preset,
                                                          AiImageApiSettingsDialogServices services);

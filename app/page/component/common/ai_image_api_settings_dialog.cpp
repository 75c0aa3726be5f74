/*
 * Edits the connection, custom vendors and remembered keys of each model preset and stores them
 * together. A PresetState holds the data and a PresetPage the widgets, both found by preset index;
 * the constructor fills the states, buildBody creates the widgets, and refresh shows the state.
 * Typed text reaches the state through the sync methods and text callbacks, so a page is synced
 * before it is left or saved. save validates and stores, and finishWith closes the dialog at most
 * once.
 */
#include "page/component/common/ai_image_api_settings_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "page/component/common/ai_image_form_style.h"
#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/common/view_util_dialogs.h"
#include "service/ai_image/ai_image_api_settings_storage.h"
#include "service/ai_image/ai_inpaint_remote_config.h"

namespace {

const QString kAmberStyle = QStringLiteral("color: #FFB020; background: rgba(255,176,32,0.12); border-radius: 6px; padding: 8px;");
const QString kRelayTag = QStringLiteral(" 中转站");

// The label is made without a parent; the layout passes it to the widget it is installed on, which
// then owns it.
QLabel* sectionLabel(const QString& text, QLayout& layout) {
  auto* label = new QLabel(text);
  label->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(app_style::styleSheetColour(app_style::kSecondaryText)));
  layout.addWidget(label);
  return label;
}

QLabel* amberNotice(QLayout& layout) {
  auto* notice = new QLabel;
  notice->setWordWrap(true);
  notice->setStyleSheet(kAmberStyle);
  layout.addWidget(notice);
  return notice;
}

}  // namespace

// The edited data of one preset, kept while another tab is shown. With useCustomVendor set, the
// name and URL boxes define the vendor. apiKeyCache files keys by normalized base URL, which lets
// a key come back when its vendor is chosen again.
struct AiImageApiSettingsDialog::PresetState {
  AiImageModelConnection draft;
  QList<AiImageApiVendor> customVendors;
  AiImageApiVendor vendor;
  bool useCustomVendor = false;
  AiImageVendorApiKeys apiKeyCache;
};

// Widgets of one preset's page. The pointers do not own anything, as the widgets belong to the Qt
// parent tree, and they stay null until buildBody and buildPage have run.
struct AiImageApiSettingsDialog::PresetPage {
  QPushButton* tab = nullptr;
  QComboBox* combo = nullptr;
  QToolButton* deleteButton = nullptr;
  QWidget* customFields = nullptr;
  QLineEdit* name = nullptr;
  QLineEdit* baseUrl = nullptr;
  QLineEdit* key = nullptr;
  QLabel* officialNotice = nullptr;
  QLabel* laozhangNotice = nullptr;
  QList<AiImageApiVendor> options;  // the combo's entries
};

AiImageApiSettingsDialog::AiImageApiSettingsDialog(const AiImageApiSettings& settings, AiImageModelPreset firstPreset,
                                                   AiImageApiSettingsDialogServices services, QWidget* parent)
    : ContentDialog(parent),
      _services(std::move(services)),
      _config(_services.remoteConfig ? *_services.remoteConfig : AiInpaintRemoteConfig::instance()),
      _activeModel(firstPreset) {
  if (!_services.view) _services.view = std::make_shared<OverlayViewUtil>(this);
  // Both entries must exist for each preset before buildBody runs, because state and page
  // dereference them without a check.
  for (const AiImageModelPreset preset : kAiImageModelPresets) {
    auto presetState = std::make_unique<PresetState>();
    presetState->draft = settings.connectionFor(preset).copy();
    for (AiImageApiVendor vendor : settings.customVendorsFor(preset)) {
      // Set whatever the stored entry says: _applyVendor keeps a vendor's name in the draft only
      // when this flag is true.
      vendor.isCustom = true;
      presetState->customVendors.append(vendor);
    }
    _states[aiImageModelPresetIndex(preset)] = std::move(presetState);
    _pages[aiImageModelPresetIndex(preset)] = std::make_unique<PresetPage>();
  }
  for (const AiImageModelPreset preset : kAiImageModelPresets) {
    PresetState& s = state(preset);
    const AiImageApiVendor resolved =
        _config.resolveVendorWithCustom(preset, s.draft.baseUrl, s.draft.vendorName, s.customVendors);
    // A base URL the configuration does not know for this preset switches to custom mode, and so
    // does the placeholder for a new vendor.
    const bool configured = !resolved.isNewCustomPlaceholder() && _config.vendorForBaseUrl(preset, resolved.baseUrl);
    s.useCustomVendor = !configured;
    s.vendor = resolved;
    // A connection whose vendor is not in the stored list is added to it, so refresh can offer it
    // in the combo.
    if (!configured && !resolved.isNewCustomPlaceholder()) _upsertCustomVendor(preset, resolved);
    _applyVendor(preset, resolved);
    s.apiKeyCache = settings.vendorApiKeysFor(preset);
    const QString typed = s.draft.apiKey.trimmed();
    // The key of the active connection replaces a remembered one for the same URL, as it is the
    // one in use.
    if (!typed.isEmpty()) s.apiKeyCache.insert(s.vendor.normalizedBaseUrl(), typed);
  }
  setBounds(kMaxWidth, std::nullopt);
  setBody(buildBody());
  auto cancel = std::make_unique<QPushButton>(QStringLiteral("取消"));
  cancel->setObjectName(QLatin1String(app_style_names::kPlainButton));
  // The raw pointer is taken before ownership of the button moves on to addAction.
  _cancel = cancel.get();
  connect(_cancel, &QPushButton::clicked, this, [this] { finishWith(false); });
  auto saveButton = std::make_unique<QPushButton>(QStringLiteral("保存"));
  saveButton->setObjectName(QLatin1String(app_style_names::kFilledButton));
  _save = saveButton.get();
  // The returned task is dropped on purpose: a QCoro coroutine starts at once and runs to its end
  // without an owner.
  connect(_save, &QPushButton::clicked, this, [this] { save(); });
  addAction(dialogActionSized(std::move(cancel)));
  addAction(dialogActionSized(std::move(saveButton)));
  for (const AiImageModelPreset preset : kAiImageModelPresets) {
    PresetPage& p = page(preset);
    p.key->setText(state(preset).draft.apiKey);
    // For a built-in vendor the name and URL boxes are hidden and stay empty.
    if (state(preset).useCustomVendor) {
      p.name->setText(state(preset).vendor.vendor);
      p.baseUrl->setText(state(preset).draft.baseUrl);
    }
    refresh(preset);
  }
  switchModel(firstPreset);
  // Runs from the event loop, after the constructor has returned and the caller has had a chance
  // to show the dialog.
  QTimer::singleShot(0, this, [this] { _focusApiKeyIfEmpty(); });
}

AiImageApiSettingsDialog::~AiImageApiSettingsDialog() = default;

AiImageApiSettingsDialog::PresetState& AiImageApiSettingsDialog::state(AiImageModelPreset preset) {
  return *_states[aiImageModelPresetIndex(preset)];
}
const AiImageApiSettingsDialog::PresetState& AiImageApiSettingsDialog::state(AiImageModelPreset preset) const {
  return *_states[aiImageModelPresetIndex(preset)];
}
AiImageApiSettingsDialog::PresetPage& AiImageApiSettingsDialog::page(AiImageModelPreset preset) const {
  return *_pages[aiImageModelPresetIndex(preset)];
}

// A snapshot of the state, not of the boxes: a typed key goes to the cache at once but reaches the
// draft only at the next sync.
AiImageModelConnection AiImageApiSettingsDialog::draft(AiImageModelPreset preset) const { return state(preset).draft; }
AiImageApiVendor AiImageApiSettingsDialog::chosenVendor(AiImageModelPreset preset) const { return state(preset).vendor; }
QList<AiImageApiVendor> AiImageApiSettingsDialog::customVendors(AiImageModelPreset preset) const {
  return state(preset).customVendors;
}
bool AiImageApiSettingsDialog::customFieldsShown(AiImageModelPreset preset) const { return state(preset).useCustomVendor; }

QPushButton* AiImageApiSettingsDialog::tab(AiImageModelPreset preset) const { return page(preset).tab; }
QComboBox* AiImageApiSettingsDialog::vendorCombo(AiImageModelPreset preset) const { return page(preset).combo; }
QToolButton* AiImageApiSettingsDialog::deleteButton(AiImageModelPreset preset) const { return page(preset).deleteButton; }
QLineEdit* AiImageApiSettingsDialog::nameBox(AiImageModelPreset preset) const { return page(preset).name; }
QLineEdit* AiImageApiSettingsDialog::baseUrlBox(AiImageModelPreset preset) const { return page(preset).baseUrl; }
QLineEdit* AiImageApiSettingsDialog::keyBox(AiImageModelPreset preset) const { return page(preset).key; }
QLabel* AiImageApiSettingsDialog::officialNotice(AiImageModelPreset preset) const { return page(preset).officialNotice; }
QLabel* AiImageApiSettingsDialog::laozhangNotice(AiImageModelPreset preset) const { return page(preset).laozhangNotice; }

std::unique_ptr<QWidget> AiImageApiSettingsDialog::buildBody() {
  auto body = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(body.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* header = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("API 设置"));
  title->setObjectName(QLatin1String(app_style_names::kDialogTitle));
  header->addWidget(title);
  header->addStretch();
  _helpLink = new QLabel(QStringLiteral("<a href=\"help\" style=\"color:%1;\">如何获取令牌？</a>")
                             .arg(QColor::fromRgba(app_style::kAccentGreen).name()));
  _helpLink->setCursor(Qt::PointingHandCursor);
  connect(_helpLink, &QLabel::linkActivated, this, [this] {
    // Without this service the link does nothing.
    if (_services.openHelpDocument) _services.openHelpDocument(this, QStringLiteral("0010"));
  });
  header->addWidget(_helpLink);
  layout->addLayout(header);
  sectionLabel(QStringLiteral("模型"), *layout);
  auto* tabs = new QHBoxLayout;
  for (const AiImageModelPreset preset : kAiImageModelPresets) {
    auto* tabButton = new QPushButton;
    tabButton->setCheckable(true);
    tabButton->setFixedHeight(AiImageFormStyle::kControlHeight);
    tabButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(tabButton, &QPushButton::clicked, this, [this, preset] { switchModel(preset); });
    page(preset).tab = tabButton;
    tabs->addWidget(tabButton, 1);
  }
  layout->addLayout(tabs);
  _stack = new QStackedWidget;
  // The stack takes over each released page. switchModel selects by aiImageModelPresetIndex, so
  // the order of kAiImageModelPresets has to agree with that index.
  for (const AiImageModelPreset preset : kAiImageModelPresets) _stack->addWidget(buildPage(preset).release());
  layout->addWidget(_stack);
  return body;
}

std::unique_ptr<QWidget> AiImageApiSettingsDialog::buildPage(AiImageModelPreset preset) {
  PresetPage& p = page(preset);
  auto widget = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(widget.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  sectionLabel(QStringLiteral("服务商"), *layout);
  auto* comboRow = new QHBoxLayout;
  p.combo = new QComboBox;
  p.combo->setFixedHeight(AiImageFormStyle::kControlHeight);
  connect(p.combo, &QComboBox::currentIndexChanged, this, [this, preset](int index) {
    // refresh clears and refills the combo, which changes the index as well; the flag keeps those
    // changes from being handled as a choice by the user.
    if (!_refreshing) _onVendorChanged(preset, index);
  });
  comboRow->addWidget(p.combo, 1);
  p.deleteButton = new QToolButton;
  p.deleteButton->setText(QStringLiteral("✕"));
  p.deleteButton->setToolTip(QStringLiteral("删除此服务商"));
  p.deleteButton->setFixedSize(AiImageFormStyle::kControlHeight, AiImageFormStyle::kControlHeight);
  // Needs no preset of its own: the button can be pressed only on the visible page, and that is
  // the active preset's.
  connect(p.deleteButton, &QToolButton::clicked, this, [this] { deleteActiveCustomVendor(); });
  comboRow->addWidget(p.deleteButton);
  layout->addLayout(comboRow);
  p.customFields = new QWidget;
  auto* custom = new QVBoxLayout(p.customFields);
  custom->setContentsMargins(0, 0, 0, 0);
  sectionLabel(QStringLiteral("服务商名称"), *custom);
  p.name = AiImageFormStyle::inputBox(QStringLiteral("例如：我的中转站")).release();
  custom->addWidget(p.name);
  sectionLabel(QStringLiteral("Base URL"), *custom);
  p.baseUrl = AiImageFormStyle::inputBox(QStringLiteral("例如：https://api.example.com/v1"), false,
                                         [this](const QString& text) { _onCustomBaseUrlChanged(text); })
                  .release();
  custom->addWidget(p.baseUrl);
  layout->addWidget(p.customFields);
  p.officialNotice = amberNotice(*layout);
  p.laozhangNotice = amberNotice(*layout);
  p.laozhangNotice->setText(
      QStringLiteral("不要使用默认令牌，请在老张控制台「新增令牌」，计费选「按量」，分组选 Sora2Official 或 GPTImage2 Enterprise。"));
  sectionLabel(QStringLiteral("令牌"), *layout);
  // Typed text is filed under the vendor chosen at that moment, looked up at each call and not
  // when the page is built.
  p.key = AiImageFormStyle::inputBox(QStringLiteral("sk-..."), true, [this, preset](const QString& text) {
            _rememberApiKey(preset, state(preset).vendor, text);
          }).release();
  layout->addWidget(p.key);
  layout->addStretch();
  return widget;
}

// Shows the state in the combo, the notices and the visibility of the custom fields. It leaves the
// name, URL and key boxes alone; whoever changes the vendor fills those.
void AiImageApiSettingsDialog::refresh(AiImageModelPreset preset) {
  PresetPage& p = page(preset);
  const PresetState& s = state(preset);
  _refreshing = true;
  p.options = _config.vendorOptionsFor(preset, s.customVendors);
  p.combo->clear();
  // The last row is the fallback when no option equals the vendor. With no options this is -1,
  // which clears the selection.
  int selected = int(p.options.size()) - 1;
  for (int i = 0; i < p.options.size(); ++i) {
    const AiImageApiVendor& option = p.options[i];
    const bool relay = !option.isOfficial && !option.isNewCustomPlaceholder();
    p.combo->addItem(option.vendor + (relay ? kRelayTag : QString()));
    // A placeholder row can match only in custom mode, so a built-in choice does not land on it.
    if (option == s.vendor && (s.useCustomVendor || !option.isNewCustomPlaceholder())) selected = i;
  }
  // Settles the new-vendor case by position, whatever the comparison in the loop found.
  if (s.useCustomVendor && s.vendor.isNewCustomPlaceholder()) selected = int(p.options.size()) - 1;
  p.combo->setCurrentIndex(selected);
  _refreshing = false;
  p.customFields->setVisible(s.useCustomVendor);
  p.deleteButton->setVisible(_isDeletableCustomVendor(preset));
  const bool officialShown = !s.useCustomVendor && s.vendor.isOfficial;
  p.officialNotice->setVisible(officialShown);
  if (officialShown) p.officialNotice->setText(AiInpaintRemoteConfig::officialNetworkHint(s.vendor));
  p.laozhangNotice->setVisible(!s.useCustomVendor && s.vendor.isLaozhang() && preset == AiImageModelPreset::image2);
  // The vendor just shown may have changed whether a preset counts as configured, and the tab
  // texts say so.
  refreshTabs();
}

void AiImageApiSettingsDialog::refreshTabs() {
  for (const AiImageModelPreset preset : kAiImageModelPresets) {
    QPushButton* tabButton = page(preset).tab;
    if (!tabButton) continue;
    const bool active = preset == _activeModel;
    // A checkable button flips itself when clicked, so pressing the active tab again would leave
    // it unchecked without this.
    tabButton->setChecked(active);
    tabButton->setText(aiImageModelPresetDisplayLabel(preset) + (state(preset).draft.isConfigured() ? QString() : QStringLiteral("  未配置")));
    tabButton->setStyleSheet(active ? QStringLiteral("font-weight: bold; color: %1;").arg(QColor::fromRgba(app_style::kAccentGreen).name())
                                    : QString());
  }
}

// Makes the vendor current and copies its URL into the draft. The placeholder empties both URL and
// name; a built-in vendor empties only the name, so a name in the draft marks a custom one. Key
// and useCustomVendor are left to the caller.
void AiImageApiSettingsDialog::_applyVendor(AiImageModelPreset preset, const AiImageApiVendor& vendor) {
  PresetState& s = state(preset);
  s.vendor = vendor;
  if (vendor.isNewCustomPlaceholder()) {
    s.draft.baseUrl.clear();
    s.draft.vendorName.clear();
    return;
  }
  s.draft.baseUrl = vendor.baseUrl;
  s.draft.vendorName = vendor.isCustom ? vendor.vendor : QString();
}

// An equal entry is replaced in its place, so the order stays and repeated calls from sync and
// save add no duplicates.
void AiImageApiSettingsDialog::_upsertCustomVendor(AiImageModelPreset preset, const AiImageApiVendor& vendor) {
  QList<AiImageApiVendor>& list = state(preset).customVendors;
  const qsizetype at = list.indexOf(vendor);
  if (at >= 0) {
    list[at] = vendor;
  } else {
    list.append(vendor);
  }
}

// Files the trimmed key under the vendor's normalized URL: "  sk-a " is kept as "sk-a". Blank text
// forgets the key, and a placeholder is skipped because it has no URL to file under.
void AiImageApiSettingsDialog::_rememberApiKey(AiImageModelPreset preset, const AiImageApiVendor& vendor, const QString& key) {
  if (vendor.isNewCustomPlaceholder()) return;
  const QString trimmed = key.trimmed();
  AiImageVendorApiKeys& cache = state(preset).apiKeyCache;
  if (trimmed.isEmpty()) {
    cache.remove(vendor.normalizedBaseUrl());
  } else {
    cache.insert(vendor.normalizedBaseUrl(), trimmed);
  }
}

// A missing key and a blank one both come back as none, so callers have a single case to handle.
std::optional<QString> AiImageApiSettingsDialog::_cachedApiKey(AiImageModelPreset preset, const AiImageApiVendor& vendor) const {
  if (vendor.isNewCustomPlaceholder()) return std::nullopt;
  const QString key = state(preset).apiKeyCache.value(vendor.normalizedBaseUrl()).trimmed();
  if (key.isEmpty()) return std::nullopt;
  return key;
}

// Writes box, draft and cache together. The cache entry goes to the state's current vendor, so
// that vendor has to be set first.
void AiImageApiSettingsDialog::_setApiKey(AiImageModelPreset preset, const QString& key) {
  page(preset).key->setText(key);
  state(preset).draft.apiKey = key;
  _rememberApiKey(preset, state(preset).vendor, key);
}

void AiImageApiSettingsDialog::_clearApiKey(AiImageModelPreset preset) {
  page(preset).key->clear();
  state(preset).draft.apiKey.clear();
}

// Without a remembered key the box is emptied, so the previous vendor's key does not stay in place
// for the new one.
void AiImageApiSettingsDialog::_restoreApiKeyForVendor(AiImageModelPreset preset, const AiImageApiVendor& vendor) {
  if (const std::optional<QString> key = _cachedApiKey(preset, vendor)) {
    _setApiKey(preset, *key);
  } else {
    _clearApiKey(preset);
  }
}

// Takes over only the key. Name and URL are left out because _onVendorChanged is about to replace
// them.
void AiImageApiSettingsDialog::_syncActiveFromCtrls() {
  PresetState& s = state(_activeModel);
  s.draft.apiKey = page(_activeModel).key->text().trimmed();
  _rememberApiKey(_activeModel, s.vendor, s.draft.apiKey);
}

// Copies the boxes of one preset into its state. In custom mode a half-filled pair still goes into
// the draft, but only a name together with a URL forms a vendor and enters the custom list.
void AiImageApiSettingsDialog::_syncModelFromCtrls(AiImageModelPreset preset) {
  PresetState& s = state(preset);
  const PresetPage& p = page(preset);
  s.draft.apiKey = p.key->text().trimmed();
  _rememberApiKey(preset, s.vendor, s.draft.apiKey);
  if (!s.useCustomVendor) {
    // The URL stays as _applyVendor set it; the hidden boxes are not read.
    s.draft.vendorName.clear();
    return;
  }
  s.draft.vendorName = p.name->text().trimmed();
  s.draft.baseUrl = p.baseUrl->text().trimmed();
  if (!s.draft.vendorName.isEmpty() && !s.draft.baseUrl.isEmpty()) {
    s.vendor = {s.draft.vendorName, s.draft.baseUrl, false, true};
    _upsertCustomVendor(preset, s.vendor);
  }
}

void AiImageApiSettingsDialog::_onVendorChanged(AiImageModelPreset preset, int index) {
  const PresetPage& p = page(preset);
  // The combo reports -1 when nothing is selected.
  if (index < 0 || index >= p.options.size()) return;
  const AiImageApiVendor vendor = p.options[index];
  // Must come before the vendor changes: it files the typed key under the vendor being left.
  _syncActiveFromCtrls();
  PresetState& s = state(preset);
  if (vendor.isNewCustomPlaceholder()) {
    s.useCustomVendor = true;
    p.name->clear();
    p.baseUrl->clear();
    // Comes after the boxes are cleared and before the key is, so an emptied key box cannot count
    // against the vendor being left.
    _applyVendor(preset, vendor);
    _clearApiKey(preset);
  } else {
    s.useCustomVendor = !_config.isPresetVendor(preset, vendor);
    if (s.useCustomVendor) {
      // The boxes are filled before _applyVendor, whose values for draft and vendor then stand
      // last.
      p.name->setText(vendor.vendor);
      p.baseUrl->setText(vendor.baseUrl);
    }
    _applyVendor(preset, vendor);
    // Has to follow _applyVendor: _setApiKey files under the current vendor, and in the other
    // order the new vendor's key would end up under the old URL.
    _restoreApiKeyForVendor(preset, vendor);
  }
  // The combo is rebuilt after its own signal has returned.
  QTimer::singleShot(0, this, [this, preset] {
    refresh(preset);
    _focusApiKeyIfEmpty();
  });
}

// Follows the URL while it is typed. Once a name is present too, each edit forms a new vendor, and
// when its URL has a remembered key that key is filled in, but only into an empty box, so a typed
// key is not overwritten.
void AiImageApiSettingsDialog::_onCustomBaseUrlChanged(const QString& text) {
  PresetState& s = state(_activeModel);
  const QString url = text.trimmed();
  s.draft.baseUrl = url;
  const QString name = page(_activeModel).name->text().trimmed();
  if (name.isEmpty() || url.isEmpty()) return;
  s.vendor = {name, url, false, true};
  if (const std::optional<QString> key = _cachedApiKey(_activeModel, s.vendor);
      key && page(_activeModel).key->text().trimmed().isEmpty()) {
    _setApiKey(_activeModel, *key);
  }
}

// The placeholder and a vendor not yet in the custom list have nothing to delete, so the button
// stays hidden for them.
bool AiImageApiSettingsDialog::_isDeletableCustomVendor(AiImageModelPreset preset) const {
  const PresetState& s = state(preset);
  return s.useCustomVendor && !s.vendor.isNewCustomPlaceholder() && s.customVendors.contains(s.vendor);
}

// Leaving a preset first syncs its boxes into its state, while _activeModel still names it. With
// the preset already active, as in the constructor's call, only the stack and the tabs are set.
void AiImageApiSettingsDialog::switchModel(AiImageModelPreset preset) {
  if (preset != _activeModel) {
    _syncModelFromCtrls(_activeModel);
    refresh(_activeModel);
    _activeModel = preset;
    QTimer::singleShot(0, this, [this] { _focusApiKeyIfEmpty(); });
  }
  _stack->setCurrentIndex(int(aiImageModelPresetIndex(preset)));
  refreshTabs();
}

void AiImageApiSettingsDialog::_focusApiKeyIfEmpty() {
  // Calls arrive through zero timers and may run after finishWith has closed the dialog.
  if (_closed) return;
  QLineEdit* key = page(_activeModel).key;
  if (key->text().trimmed().isEmpty()) key->setFocus();
}

std::optional<QString> AiImageApiSettingsDialog::_validateCustomVendor(AiImageModelPreset preset) const {
  const PresetPage& p = page(preset);
  const QString baseUrl = p.baseUrl->text().trimmed();
  if (p.name->text().trimmed().isEmpty()) return QStringLiteral("请填写服务商名称");
  if (baseUrl.isEmpty()) return QStringLiteral("请填写 Base URL");
  if (!baseUrl.startsWith(QLatin1String("http://")) && !baseUrl.startsWith(QLatin1String("https://"))) {
    return QStringLiteral("Base URL 需以 http:// 或 https:// 开头");
  }
  return std::nullopt;
}

QCoro::Task<> AiImageApiSettingsDialog::save() {
  // The dialog can be destroyed while the save is awaited; from then on only this pointer tells
  // whether members may be used.
  QPointer<AiImageApiSettingsDialog> self(this);
  // All presets are synced before the first check, so an early return loses no input of a later
  // one.
  for (const AiImageModelPreset preset : kAiImageModelPresets) _syncModelFromCtrls(preset);
  for (const AiImageModelPreset preset : kAiImageModelPresets) {
    PresetState& s = state(preset);
    if (!s.useCustomVendor) continue;
    // Custom mode with all three fields blank counts as not set up and does not stop the other
    // preset from being saved.
    if (s.draft.baseUrl.trimmed().isEmpty() && s.draft.apiKey.trimmed().isEmpty() && s.draft.vendorName.trimmed().isEmpty()) {
      continue;
    }
    if (const std::optional<QString> message = _validateCustomVendor(preset)) {
      _services.view->showInfoBar({aiImageModelPresetDisplayLabel(preset) + QStringLiteral("：") + *message, {}, InfoBarSeverity::Warning, {}});
      // The sync may have added a vendor, so the combo is rebuilt even though nothing is stored.
      refresh(_activeModel);
      co_return;
    }
    const AiImageApiVendor committed{page(preset).name->text().trimmed(), page(preset).baseUrl->text().trimmed(), false, true};
    _upsertCustomVendor(preset, committed);
    _applyVendor(preset, committed);
  }
  refresh(_activeModel);
  // One configured preset is enough; the other may stay empty.
  const bool anyConfigured = state(AiImageModelPreset::image2).draft.isConfigured() || state(AiImageModelPreset::nanoBanana).draft.isConfigured();
  if (!anyConfigured) {
    _services.view->showInfoBar({QStringLiteral("请至少为一个模型填写令牌"), {}, InfoBarSeverity::Warning, {}});
    co_return;
  }
  AiImageApiSettings settings;
  for (const AiImageModelPreset preset : kAiImageModelPresets) {
    // The settings are filled completely before the await, so edits made while saving do not
    // change what is written.
    settings.setConnection(preset, state(preset).draft.copy());
    settings.setCustomVendorsFor(preset, state(preset).customVendors);
    settings.setVendorApiKeysFor(preset, state(preset).apiKeyCache);
  }
  // Storage and view are taken out of _services here because the dialog, and _services with it,
  // may be gone after the await. The storage itself has to outlive the save.
  AiImageApiSettingsStorage& storage = *_services.storage;
  std::shared_ptr<ViewUtil> view = _services.view;
  QCoro::Task<std::expected<void, QString>> saving = storage.save(settings);
  const std::expected<void, QString> saved = co_await saving;
  if (!saved) {
    // The user's input stays for another try.
    if (self) view->showInfoBar({QStringLiteral("保存失败：") + saved.error(), {}, InfoBarSeverity::Error, {}});
    co_return;
  }
  if (const std::optional<QString> notice = storage.takeMemoryOnlyNotice()) {
    view->showInfoBar({*notice, {}, InfoBarSeverity::Warning, {}});
  }
  if (self) self->finishWith(true);
}

QCoro::Task<> AiImageApiSettingsDialog::deleteActiveCustomVendor() {
  // Fixed before the question is asked, so the answer applies to this preset even if the active
  // one changes meanwhile.
  const AiImageModelPreset preset = _activeModel;
  if (!_isDeletableCustomVendor(preset)) co_return;
  QPointer<AiImageApiSettingsDialog> self(this);
  // Brings edited boxes into the state, so the question names the vendor that will be removed.
  _syncModelFromCtrls(preset);
  const QString shownName =
      state(preset).vendor.vendor.trimmed().isEmpty() ? page(preset).name->text() : state(preset).vendor.vendor.trimmed();
  const QString question = QStringLiteral("确定删除「") + shownName + QStringLiteral("」？");
  ConfirmDialogOptions options;
  options.content = question;
  QCoro::Task<bool> asking = _services.askConfirmation
                                 ? _services.askConfirmation(this, QStringLiteral("删除服务商"), question)
                                 : ViewUtilDialogs::askConfirmation(this, QStringLiteral("删除服务商"), std::move(options));
  const bool confirmed = co_await asking;
  // The dialog may have been destroyed while the question was open, so no member is touched before
  // this check.
  if (!confirmed || !self) co_return;
  PresetState& s = state(preset);
  const AiImageApiVendor removed = s.vendor;
  s.customVendors.removeAll(removed);
  // The key goes with its vendor; otherwise typing the same URL again would bring it back.
  s.apiKeyCache.remove(removed.normalizedBaseUrl());
  s.useCustomVendor = false;
  _applyVendor(preset, _config.defaultVendorFor(preset));
  page(preset).name->clear();
  page(preset).baseUrl->clear();
  // Runs after the default vendor is applied, so the key shown is the one remembered for that
  // vendor.
  _restoreApiKeyForVendor(preset, s.vendor);
  // Can run directly, unlike in _onVendorChanged, because no combo signal is being handled here.
  refresh(preset);
}

// The first call decides the result. _closed is set before the signal, so a slot that calls back
// in here does nothing.
void AiImageApiSettingsDialog::finishWith(bool saved) {
  if (_closed) return;
  _closed = true;
  Q_EMIT closeRequested(saved);
  DialogRoute::finishOf(this, QVariant(saved));
}

// Loads the settings, shows the dialog and yields true only when it closed after a successful
// save. services.storage must be set and has to outlive the dialog.
QCoro::Task<bool> showAiImageApiSettingsDialog(QWidget* context, AiImageModelPreset preset,
                                               AiImageApiSettingsDialogServices services) {
  // The reference is taken before services is moved into the dialog, as it is needed again
  // afterwards.
  AiImageApiSettingsStorage& storage = *services.storage;
  QCoro::Task<AiImageApiSettings> loading = storage.load();
  const AiImageApiSettings settings = co_await loading;
  auto dialog = std::make_unique<AiImageApiSettingsDialog>(settings, preset, std::move(services));
  AiImageApiSettingsDialog* shown = dialog.get();
  if (const std::optional<QString> notice = storage.takeMemoryOnlyNotice()) {
    // Waits for the event loop because the dialog is not on screen yet. With the dialog as the
    // timer's context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, shown, [shown, text = *notice] {
      OverlayViewUtil(shown).showInfoBar({text, {}, InfoBarSeverity::Warning, {}});
    });
  }
  QCoro::Task<DialogResult> showing = showMyDialog(context, std::move(dialog));
  const DialogResult result = co_await showing;
  // A dialog closed without a result counts as not saved.
  co_return result && result->toBool();
}

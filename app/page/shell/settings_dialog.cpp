/*
 * Builds the settings dialog: a sidebar, one panel at a time and a footer that fits the panel.
 * Selecting an entry throws the old panel away, creates a new one and rebuilds the footer. The
 * performance choice stays in its panel until it is saved, while the reset runs from the system
 * panel and outlives the dialog. Code that closes the dialog first copies what it needs
 * afterwards, because the widgets may then be gone.
 */
#include "page/shell/settings_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "page/component/common/common_dialog.h"
#include "page/component/common/toggle_switch.h"
#include "page/shell/shell_widgets.h"
#include "service/native/performance_settings.h"

namespace {

constexpr int kHeaderHeight = 50;
constexpr int kSidebarWidth = 160;
constexpr int kFooterButtonWidth = 104;
const QString kTitleStyle = QStringLiteral("font-size: 18px; font-weight: 600;");
const QString kHintStyle = QStringLiteral("color: rgba(255,255,255,128); font-size: 12px;");

struct MenuEntryText {
  SettingsMenu menu;
  const char16_t* label;
};
// The order here is the order of the sidebar. select() pairs these rows with the buttons by index,
// and menuButton() relies on performance being first and system second.
constexpr MenuEntryText kMenus[] = {{SettingsMenu::Performance, u"性能设置"}, {SettingsMenu::System, u"系统设置"}};

// The selected entry has a 3px border and 16px padding, the others 19px padding without a border,
// so the label stays in place when the selection changes.
QString menuStyle(bool selected) {
  if (selected)
    return QStringLiteral("QPushButton { text-align: left; padding-left: 16px; border: none; border-left: 3px solid #2BC87F; "
                          "background: rgba(255,255,255,20); color: #FFFFFF; font-weight: 700; }");
  return QStringLiteral("QPushButton { text-align: left; padding-left: 19px; border: none; background: transparent; "
                        "color: rgba(255,255,255,128); } QPushButton:hover { color: rgba(255,255,255,200); }");
}

// The panel's column: its title and hint, then `card` below them.
void buildPanel(QWidget* panel, const QString& title, const QString& hint, QFrame* card) {
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(shell_widgets::textLabel(title, kTitleStyle));
  layout->addWidget(shell_widgets::textLabel(hint, kHintStyle));
  layout->addSpacing(8);
  // Adding the card makes the panel its parent, so the card is deleted with the panel.
  layout->addWidget(card);
  layout->addStretch(1);
}

}  // namespace

// Starts from the saved preference and then tracks only the switch. Nothing is written here;
// SettingsDialog::_onSave reads the choice and stores it.
PerformanceSettingsPanel::PerformanceSettingsPanel(std::function<bool()> gpuAccelerationActive, QWidget* parent)
    : QWidget(parent),
      _gpuAccelerationActive(std::move(gpuAccelerationActive)),
      _gpuAcceleration(PerformanceSettings::gpuPrefForLoad()) {
  QFrame* card = shell_widgets::framedCard();
  buildPanel(this, QStringLiteral("性能设置"), QStringLiteral("调整 AI 推理相关性能参数"), card);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(16, 12, 16, 12);
  row->addWidget(shell_widgets::textLabel(QStringLiteral("启用 GPU 加速")));
  row->addStretch(1);
  _failureMark = shell_widgets::textLabel(QStringLiteral("加速失败"), QStringLiteral("color: #FF4D4F;"));
  _toggle = new ToggleSwitch;
  // Set before the signal is connected, so that loading the saved value does not run the handler.
  _toggle->setChecked(_gpuAcceleration);
  row->addWidget(_toggle);
  row->addWidget(_failureMark);
  connect(_toggle, &ToggleSwitch::toggled, this, [this](bool on) {
    _gpuAcceleration = on;
    _rebuild();
  });
  // Has to come after the mark has joined the card's layout: showing a widget without a parent
  // would open it as a window of its own.
  _rebuild();
}

bool PerformanceSettingsPanel::prefsMatchSaved() const { return _gpuAcceleration == PerformanceSettings::gpuPrefForLoad(); }

void PerformanceSettingsPanel::_rebuild() {
  // Without a callback the engine's state is unknown, and no failure is shown.
  const bool engineInactive = _gpuAccelerationActive && !_gpuAccelerationActive();
  // The mark needs the switch on, that choice already saved, and an engine running without the
  // GPU. With "off" saved and the switch just turned on, it stays hidden, because the engine has
  // not been asked to use the GPU yet.
  _failureMark->setVisible(_gpuAcceleration && prefsMatchSaved() && engineInactive);
}

SystemSettingsPanel::SystemSettingsPanel(AppResetDeps reset, std::function<void()> closeSettings, QWidget* parent)
    : QWidget(parent), _resetDeps(std::move(reset)), _closeSettings(std::move(closeSettings)) {
  QFrame* card = shell_widgets::framedCard();
  buildPanel(this, QStringLiteral("系统设置"), QStringLiteral("管理本机应用数据与初始化状态"), card);
  auto* cardLayout = new QVBoxLayout(card);
  cardLayout->setContentsMargins(16, 16, 16, 16);
  cardLayout->setSpacing(8);
  cardLayout->addWidget(shell_widgets::textLabel(QStringLiteral("重置软件"), QStringLiteral("font-weight: 600;")));
  cardLayout->addWidget(shell_widgets::textLabel(
      QStringLiteral("将清除本机全部软件数据，包括数据库、项目文件、模型缓存、选片与修图记录等。此操作不可撤销，完成后必须重启应用。"),
      kHintStyle));
  _reset = shell_widgets::dialogButton(QStringLiteral("重置软件"), true);
  _reset->setFixedHeight(36);
  cardLayout->addWidget(_reset, 0, Qt::AlignLeft);
  connect(_reset, &QPushButton::clicked, this, [this] { _onResetPressed(); });
}

QCoro::Task<> SystemSettingsPanel::_onResetPressed() {
  // Everything needed later is copied before the first wait, because closing the settings destroys
  // this panel along with its members.
  QPointer<SystemSettingsPanel> self(this);
  QPointer<QWidget> window = this->window();
  AppResetDeps deps = _resetDeps;
  std::function<void()> closeSettings = _closeSettings;
  const bool confirmed = co_await showAppResetConfirmDialog(this);
  if (!confirmed) co_return;
  // The callback captures the settings dialog, so it is called only while this panel, which lives
  // inside that dialog, still exists. A refusal returns earlier and leaves the settings open.
  if (self && closeSettings) closeSettings();
  if (!window) co_return;
  // Shown over the window and not the panel, which may already be gone.
  QCoro::Task<> progress = showAppResetProgressDialog(window, std::move(deps));
  co_await std::move(progress);
}

SettingsDialog::SettingsDialog(SettingsDialogDeps deps, QWidget* parent) : QWidget(parent), _deps(std::move(deps)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget;
  header->setFixedHeight(kHeaderHeight);
  auto* headerLayout = new QHBoxLayout(header);
  headerLayout->setContentsMargins(20, 0, 12, 0);
  headerLayout->addWidget(shell_widgets::textLabel(QStringLiteral("设置"), kTitleStyle));
  headerLayout->addStretch(1);
  auto* close = new QToolButton;
  close->setText(QStringLiteral("✕"));
  close->setAccessibleName(QStringLiteral("关闭"));
  close->setCursor(Qt::PointingHandCursor);
  close->setStyleSheet(QStringLiteral("QToolButton { color: rgba(255,255,255,128); } QToolButton:hover { color: #FFFFFF; }"));
  connect(close, &QToolButton::clicked, this, &SettingsDialog::_onCancel);
  _closeControl = close;
  headerLayout->addWidget(close);
  column->addWidget(header);
  column->addWidget(shell_widgets::divider(false));

  auto* middle = new QHBoxLayout;
  middle->setSpacing(0);
  auto* sidebar = new QWidget;
  sidebar->setFixedWidth(kSidebarWidth);
  auto* sidebarLayout = new QVBoxLayout(sidebar);
  sidebarLayout->setContentsMargins(0, 12, 0, 12);
  sidebarLayout->setSpacing(4);
  for (const MenuEntryText& entry : kMenus) {
    auto* button = new QPushButton(QString::fromUtf16(entry.label));
    button->setFixedHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    const SettingsMenu menu = entry.menu;
    connect(button, &QPushButton::clicked, this, [this, menu] { select(menu); });
    sidebarLayout->addWidget(button);
    // Appended in the order of kMenus, which the lookups by index depend on.
    _menuButtons.append(button);
  }
  sidebarLayout->addStretch(1);
  middle->addWidget(sidebar);
  middle->addWidget(shell_widgets::divider(true));
  auto* panelHost = new QWidget;
  _panelArea = new QVBoxLayout(panelHost);
  _panelArea->setContentsMargins(24, 20, 24, 20);
  _panelArea->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  middle->addWidget(panelHost, 1);
  column->addLayout(middle, 1);

  column->addWidget(shell_widgets::divider(false));
  _footer = new QWidget;
  // Only installs the empty layout; _rebuildFooter finds it through _footer and fills it.
  new QHBoxLayout(_footer);
  column->addWidget(_footer);
  // Comes last because it uses the panel area, the menu buttons and the footer.
  select(SettingsMenu::Performance);
}

// Picking the entry already shown rebuilds its panel too, so an unsaved choice is lost in that
// case as well.
void SettingsDialog::select(SettingsMenu menu) {
  _selected = menu;
  // Switching entries drops the other panel and, with the performance panel, its unsaved choice.
  for (QWidget* panel : {static_cast<QWidget*>(_performance.data()), static_cast<QWidget*>(_system.data())}) {
    if (panel == nullptr) continue;
    _panelArea->removeWidget(panel);
    // deleteLater waits for the event loop, so without hiding, the old panel could still be seen
    // beside the new one.
    panel->hide();
    panel->deleteLater();
  }
  // The old panels exist until the event loop deletes them, so the pointers are cleared by hand.
  // _onSave takes null to mean that the performance panel is not shown.
  _performance = nullptr;
  _system = nullptr;
  if (menu == SettingsMenu::Performance) {
    std::function<bool()> active =
        _deps.gpuAccelerationActive ? _deps.gpuAccelerationActive : [] { return PerformanceSettings::lastGpuAccelerationActive(); };
    _performance = new PerformanceSettingsPanel(std::move(active));
    _panelArea->addWidget(_performance);
  } else {
    _system = new SystemSettingsPanel(_deps.reset, [this] { _close(); });
    _panelArea->addWidget(_system);
  }
  for (qsizetype i = 0; i < _menuButtons.size(); ++i) _menuButtons[i]->setStyleSheet(menuStyle(kMenus[i].menu == menu));
  _rebuildFooter();
}

QPushButton* SettingsDialog::menuButton(SettingsMenu menu) const {
  return _menuButtons.value(menu == SettingsMenu::Performance ? 0 : 1);
}

QPushButton* SettingsDialog::footerButton(const QString& text) const {
  for (QPushButton* button : _footer->findChildren<QPushButton*>()) {
    // Replaced buttons remain children of the footer until they are deleted; skipping hidden ones
    // keeps an old "取消" from being returned.
    if (button->text() == text && !button->isHidden()) return button;
  }
  return nullptr;
}

void SettingsDialog::_rebuildFooter() {
  QLayout* layout = _footer->layout();
  // takeAt gives up ownership of the item, so it is deleted here. Deleting an item leaves its
  // widget alive, which is why the widget is removed separately; the stretch has none.
  while (QLayoutItem* old = layout->takeAt(0)) {
    if (QWidget* widget = old->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete old;
  }
  auto* row = static_cast<QHBoxLayout*>(layout);
  row->setContentsMargins(20, 12, 20, 12);
  row->addStretch(1);
  const auto add = [&](const QString& text, bool primary, void (SettingsDialog::*action)()) {
    QPushButton* button = shell_widgets::dialogButton(text, primary);
    button->setFixedWidth(kFooterButtonWidth);
    connect(button, &QPushButton::clicked, this, action);
    row->addWidget(button);
  };
  // The system panel has nothing to save, so it gets a single close button.
  if (_selected == SettingsMenu::Performance) {
    add(QStringLiteral("取消"), false, &SettingsDialog::_onCancel);
    add(QStringLiteral("保存设置"), true, &SettingsDialog::_onSave);
  } else {
    add(QStringLiteral("关闭"), false, &SettingsDialog::_onCancel);
  }
}

void SettingsDialog::_close() { DialogRoute::finishOf(this); }

void SettingsDialog::_onCancel() { _close(); }

void SettingsDialog::_onSave() {
  if (_performance == nullptr) {
    _close();
    return;
  }
  const bool choice = _performance->gpuAcceleration();
  // An unchanged choice closes the dialog without a write or a restart prompt.
  if (choice == PerformanceSettings::gpuPrefForLoad()) {
    _close();
    return;
  }
  PerformanceSettings::write(choice);
  // Window and exit are fetched before _close, since the dialog may not be usable after it.
  QPointer<QWidget> window = this->window();
  AppExit* exit = _deps.exit;
  _close();
  // The task is not awaited: it starts at once and runs on by itself while this handler returns.
  if (window && exit != nullptr) showRestartRequiredDialog(window, *exit);
}

QCoro::Task<> showSettingsDialog(QWidget* context, SettingsDialogDeps deps) {
  CommonDialogOptions options;
  options.width = SettingsDialog::kWidth;
  options.height = SettingsDialog::kHeight;
  options.expand = true;
  // SettingsDialog draws its own header with a title and a close button.
  options.showHeader = false;
  options.showBorder = true;
  // This QColor constructor ignores the top byte and makes the colour opaque: red 30, green 30,
  // blue 32.
  options.backgroundColor = QColor(0xFF1E1E20);
  auto dialog = std::make_unique<CommonDialog>(std::move(options), std::make_unique<SettingsDialog>(std::move(deps)));
  co_await showCommonDialog(context, std::move(dialog));
}

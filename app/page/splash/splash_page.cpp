/*
 * Shows the start-up screen and steers the start-up from it. Showing the page leads to begin(),
 * which prepares the window and queues the start of the shared start-up object; the contents stay
 * hidden until the window has its splash size. That object holds the displayed state: its changed
 * signal runs refresh(), which copies the state into the labels, the bar and the retry button.
 * openDatabase() runs the recovery flow, which was given the page as its user interface and so can
 * set a status and ask its questions through the overrides at the end.
 */
#include "page/splash/splash_page.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "controller/app_exit.h"
#include "controller/splash_startup.h"
#include "page/component/common/animation_runtime.h"
#include "page/component/common/app_style.h"
#include "page/component/common/backdrop_animation.h"
#include "page/component/common/my_title_bar.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/window/desktop_window.h"
#include "page/component/window/main_window_control.h"
#include "page/shell/shell_widgets.h"
#include "page/splash/database_recovery_dialogs.h"

namespace {

const QColor kBackground(16, 16, 18);
// Serves both as the title bar's height and as the column's top margin, so the brand row starts
// below the bar that overlaps the column.
constexpr int kSplashTitleBarHeight = 42;
constexpr int kInset = 30;

QLabel* textLabel(const QString& text, int pixelSize, double opacity, QWidget* parent, bool bold = false) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  if (bold) font.setWeight(QFont::DemiBold);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,%1); background: transparent;").arg(std::lround(opacity * 255)));
  return label;
}

}  // namespace

// The start-up, database and exit pointers are dereferenced here, so the caller must set them. The
// widgets have to exist before refresh() writes to them, and the direct refresh() shows whatever
// state was reached before the signal was connected.
SplashPage::SplashPage(SplashPageDeps deps, QWidget* parent) : QWidget(parent), _deps(std::move(deps)) {
  setAutoFillBackground(false);
  _recovery = std::make_unique<DatabaseRecoveryFlow>(*_deps.database, *this, *_deps.exit);
  buildContent();
  connect(_deps.startup.get(), &SplashStartup::changed, this, &SplashPage::refresh);
  refresh();
}

// The start-up object is shared and can outlive the page, so it is told here that its page is
// going.
SplashPage::~SplashPage() { _deps.startup->unmount(); }

void SplashPage::begin() {
  if (_begun) return;
  // Set before any work starts, because showEvent() calls begin() again whenever the page is shown
  // again.
  _begun = true;
  prepareWindow();
  // The start-up's first steps load the engine library synchronously: queue them behind the first frame.
  QMetaObject::invokeMethod(this, [startup = _deps.startup] { startup->start(); }, Qt::QueuedConnection);
}

QCoro::Task<bool> SplashPage::openDatabase() { return _recovery->openWithCompatHandling(); }

// When the size already matches, nothing suspends before the contents are shown. Otherwise the
// page can be destroyed during the wait, so the QPointer is taken before it and tested before a
// member is touched.
QCoro::Task<> SplashPage::prepareWindow() {
  const QPointer<SplashPage> self(this);
  if (!_deps.desktopWindow->matchesSplashSize()) co_await _deps.desktopWindow->applySplash();
  if (!self) co_return;
  _windowReady = true;
  layoutContent();
  _content->show();
  update();
  warmUpAnimationPlayer();
}

// The children overlap, so the order of creation matters: later siblings lie above earlier ones,
// which gives backdrop, shade, column, title bar from bottom to top.
void SplashPage::buildContent() {
  _content = new QWidget(this);
  // Hidden explicitly, because showing the page would otherwise show this child with it;
  // prepareWindow() reveals it.
  _content->hide();
  _backdrop = new BackdropAnimation(ImageFit::FitHeight, Qt::AlignRight | Qt::AlignVCenter, _content);
  // The shade over the left half only darkens; clicks reach what lies under it.
  _shade = new QWidget(_content);
  _shade->setAttribute(Qt::WA_TransparentForMouseEvents);
  _shade->setAttribute(Qt::WA_StyledBackground);
  _shade->setStyleSheet(QStringLiteral("background: rgba(0,0,0,242);"));

  _column = new QWidget(_content);
  auto* column = new QVBoxLayout(_column);
  column->setContentsMargins(kInset, kSplashTitleBarHeight, kInset, kInset);
  auto* brand = new QHBoxLayout;
  auto* logo = new QLabel(_column);
  // The logo ships in the resources folder; a build without it shows the title alone.
  if (const QPixmap image = shell_widgets::appLogo(48); !image.isNull()) {
    logo->setPixmap(image);
    logo->setFixedSize(48, 48);
    brand->addWidget(logo);
  }
  brand->addWidget(textLabel(QStringLiteral("墨岚册-DErez"), 20, 1.0, _column, true));
  brand->addStretch(1);
  column->addLayout(brand);
  column->addStretch(1);
  auto* statusRow = new QHBoxLayout;
  _status = textLabel({}, 13, 1.0, _column);
  _status->setWordWrap(true);
  _progressText = textLabel({}, 11, 0.6, _column);
  statusRow->addWidget(_status, 1);
  statusRow->addWidget(_progressText);
  column->addLayout(statusRow);
  _progress = new QProgressBar(_column);
  _progress->setRange(0, 100);
  _progress->setTextVisible(false);
  _progress->setFixedHeight(4);
  _progress->setStyleSheet(QStringLiteral("QProgressBar { background: rgba(255,255,255,25); border: none; }"
                                          "QProgressBar::chunk { background: #00E64B; }"));
  column->addWidget(_progress);
  _retry = new QPushButton(QStringLiteral("重试"), _column);
  _retry->setObjectName(QString::fromLatin1(app_style_names::kFilledButton));
  _retry->setFixedSize(120, 32);
  connect(_retry, &QPushButton::clicked, this, [this] { _deps.startup->retry(); });
  column->addWidget(_retry);
  _version = textLabel({}, 12, 0.4, _column);
  column->addWidget(_version);
  column->addWidget(textLabel(QStringLiteral("AI 处理均在本机完成，照片不会离开您的电脑"), 12, 0.4, _column));

  _titleBar = new MyTitleBar(TitleBarButtons{.minimise = true, .maximise = false, .close = true}, _content);
}

// Overlapping children cannot share a box layout, so they are placed by hand, again after each
// resize. The half is an integer division: a width of 801 gives the shade and the column 400
// pixels.
void SplashPage::layoutContent() {
  _content->setGeometry(rect());
  const QRect leftHalf(0, 0, width() / 2, height());
  _backdrop->setGeometry(rect());
  _shade->setGeometry(leftHalf);
  _column->setGeometry(leftHalf);
  _titleBar->setGeometry(0, 0, width(), kSplashTitleBarHeight);
  _titleBar->raise();
}

// The caller does not wait for this task, so the page may be gone when the player answers; the
// QPointer guards the repaint.
QCoro::Task<> SplashPage::warmUpAnimationPlayer() {
  if (isAnimationPlayerReady()) co_return;
  const QPointer<SplashPage> self(this);
  const bool ready = co_await ensureAnimationPlayerInitialized();
  if (self && ready) update();
}

// The bar and its text show only while work is going on, and the retry button only after an error
// once that work has stopped. Download progress takes precedence over load progress; both are
// fractions, so 0.37 sets the bar to 37.
void SplashPage::refresh() {
  const SplashState& state = _deps.startup->state();
  const bool busy = state.isDownloading || state.isLoading;
  _status->setText(state.status);
  _progressText->setText(state.progressText.value_or(QString()));
  _progressText->setVisible(busy && state.progressText.has_value());
  _progress->setVisible(busy);
  _progress->setValue(static_cast<int>(std::lround(100 * (state.isDownloading ? state.downloadProgress : state.loadProgress))));
  _retry->setVisible(state.hasError && !busy);
  _version->setText(state.versionText);
  _version->setVisible(!state.versionText.isEmpty());
  // Laid out at once: a text painted before its label has grown to it is cut ("11%" read as "11°").
  _column->layout()->activate();
}

QString SplashPage::statusText() const { return _deps.startup->state().status; }

bool SplashPage::retryVisible() const { return _deps.startup->state().hasError; }

// Fills the whole page, which is what the user sees while the contents are still hidden.
void SplashPage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
}

void SplashPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  begin();
}

void SplashPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutContent();
}

bool SplashPage::isMounted() const { return _deps.startup->isMounted(); }

// The text goes through the start-up's state and not straight into the label, because the next
// refresh() would overwrite a label set directly.
void SplashPage::setStatus(const QString& text) { _deps.startup->updateStatus(text); }

namespace {

// The callbacks can run after the page has gone. The warning therefore holds a QPointer and is
// dropped without a page, while the exit object is held as a plain pointer and must outlive the
// dialogs.
DatabaseDialogActions recoveryActions(QWidget* page, AppExit* exit) {
  DatabaseDialogActions actions;
  actions.exitApp = [exit] { exit->exitApp(); };
  actions.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  actions.warn = [context = QPointer<QWidget>(page)](const QString& title, const QString& text) {
    if (!context) return;
    InfoBarOptions options;
    options.content = text;
    options.title = title;
    options.severity = InfoBarSeverity::Warning;
    OverlayViewUtil(context).showInfoBar(options);
  };
  return actions;
}

}  // namespace

// Not a coroutine itself: it hands the dialog's own task to the caller, so the answer arrives when
// that task is awaited.
QCoro::Task<std::optional<DatabaseIncompatibleChoice>> SplashPage::askIncompatible(
    const DatabaseIncompatibleException& error, std::optional<DatabaseBackupInfo> backup) {
  return showDatabaseIncompatibleDialog(this, error, std::move(backup), recoveryActions(this, _deps.exit));
}

QCoro::Task<std::optional<DatabaseReadonlyChoice>> SplashPage::askReadonly(const DatabaseReadonlyException& error) {
  return showDatabaseReadonlyDialog(this, error, recoveryActions(this, _deps.exit));
}

QCoro::Task<bool> SplashPage::confirmWipe() { return showDatabaseWipeConfirmDialog(this); }

QCoro::Task<bool> SplashPage::confirmRestore(DatabaseBackupInfo backup) {
  return showDatabaseRestoreConfirmDialog(this, std::move(backup));
}

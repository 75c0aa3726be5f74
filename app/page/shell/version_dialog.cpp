/*
 * Lays out the notice of a newer version and carries out the update click. The constructor stacks
 * the title, the date, a scrolling area with the optional video view and the entries, and the
 * update button. All the entries' pictures load through one network manager that the view owns.
 * The click first closes the dialog, then sends the link either to the download dialog or to the
 * browser, both reached through the functions in VersionDialogDeps. showVersionDialog wraps the
 * view in a CommonDialog and waits for it.
 */
#include "page/shell/version_dialog.h"

#include <QDesktopServices>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "page/component/common/cloud_thumbnail_image.h"
#include "page/component/common/common_dialog.h"
#include "page/shell/download_dialog.h"
#include "page/shell/shell_widgets.h"
#include "utils/cloud_image_disk_cache.h"
#include "utils/date_format_util.h"

namespace {

constexpr int kScrollMaxHeight = 520;
constexpr int kImageRequestWidth = 500;

}  // namespace

bool isDirectInstallerUrl(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  const QString path = parsed.isValid() ? parsed.path().toLower() : QString();
  return path.endsWith(QLatin1String(".dmg"));
}

// installerDownloads keeps its default from the struct, which is false here, so _onUpdate sends
// even a ".dmg" link to openUrl; showDownload is used once a caller turns the flag on.
VersionDialogDeps defaultVersionDialogDeps() {
  VersionDialogDeps deps;
  deps.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  deps.showDownload = [](QWidget* context, const QString& url, const QString& versionName) {
    showDownloadDialog(context, url, versionName);
  };
  return deps;
}

VersionDialog::VersionDialog(Version version, QList<VersionDetail> details, VersionDialogDeps deps, QWidget* parent)
    : QWidget(parent), _version(std::move(version)), _deps(std::move(deps)), _network(new QNetworkAccessManager(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(30, 30, 30, 30);
  column->setSpacing(12);
  column->addWidget(shell_widgets::textLabel(QStringLiteral("发现新版本 v") + _version.versionName,
                                             QStringLiteral("font-size: 22px; font-weight: 700;")));
  column->addWidget(shell_widgets::textLabel(QStringLiteral("更新于 ") + DateFormatUtil::formatSimple(_version.createTime),
                                             QStringLiteral("color: #2BC87F;")));

  auto* content = new QWidget;
  auto* blocks = new QVBoxLayout(content);
  blocks->setContentsMargins(0, 0, 0, 0);
  blocks->setSpacing(30);
  if (_version.videoUrl && !_version.videoUrl->isEmpty()) {
    // The release is matched by addWidget: the layout makes the view a child of its widget, which
    // then deletes it.
    _video = _buildVideo(*_version.videoUrl).release();
    blocks->addWidget(_video);
  }
  // Created even without details, because entryBlocks searches this widget; in that case it is
  // merely hidden.
  _entries = new QWidget;
  auto* entryLayout = new QVBoxLayout(_entries);
  entryLayout->setContentsMargins(0, 0, 0, 0);
  entryLayout->setSpacing(20);
  for (const VersionDetail& detail : details) entryLayout->addWidget(_buildEntry(detail).release());
  _entries->setVisible(!details.isEmpty());
  blocks->addWidget(_entries);
  // The scroll area stretches its content to the viewport, so the spare height must go here to
  // keep short notes at the top.
  blocks->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setMaximumHeight(kScrollMaxHeight);
  scroll->setWidget(content);
  // With neither a video nor entries the whole area disappears, leaving the two texts and the
  // button.
  scroll->setVisible(_video != nullptr || !details.isEmpty());
  column->addWidget(scroll, 1);

  _update = shell_widgets::dialogButton(QStringLiteral(" 立即更新"), true);
  // Overrides the height of 40 that dialogButton has set.
  _update->setFixedHeight(50);
  _update->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  connect(_update, &QPushButton::clicked, this, &VersionDialog::_onUpdate);
  column->addWidget(_update);
}

VersionDialog::~VersionDialog() = default;

QList<QWidget*> VersionDialog::entryBlocks() const {
  // Relies on the object name that _buildEntry gives each block; the direct-children option keeps
  // the search from descending into the blocks.
  return _entries->findChildren<QWidget*>(QStringLiteral("versionEntry"), Qt::FindDirectChildrenOnly);
}

// No media playback on this platform's build: the 16:9 view on black offers the video in the browser.
std::unique_ptr<QWidget> VersionDialog::_buildVideo(const QString& url) {
  auto view = std::make_unique<QWidget>();
  view->setObjectName(QStringLiteral("versionVideo"));
  view->setAttribute(Qt::WA_StyledBackground);
  view->setStyleSheet(QStringLiteral("#versionVideo { background: #000000; border-radius: 8px; }"));
  // The 60 is the column's left and right margin of 30 each. With kWidth 500 this gives 440 * 9 /
  // 16 = 247, rounded down by the integer division.
  view->setFixedHeight((kWidth - 60) * 9 / 16);
  auto* layout = new QVBoxLayout(view.get());
  auto* play = new QPushButton(QStringLiteral("▶"));
  play->setFlat(true);
  play->setCursor(Qt::PointingHandCursor);
  play->setStyleSheet(QStringLiteral("QPushButton { font-size: 32px; color: rgba(255,255,255,200); border: none; }"));
  layout->addWidget(play, 0, Qt::AlignCenter);
  // The url is copied into the lambda, since the parameter is a reference that ends with this
  // call, long before a click.
  connect(play, &QPushButton::clicked, this, [this, url] {
    if (_deps.openUrl) _deps.openUrl(QUrl(url));
  });
  return view;
}

// Only the title is always shown; the text and the pictures are added when the detail has them.
std::unique_ptr<QWidget> VersionDialog::_buildEntry(const VersionDetail& detail) {
  auto block = std::make_unique<QWidget>();
  block->setObjectName(QStringLiteral("versionEntry"));
  auto* layout = new QVBoxLayout(block.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  layout->addWidget(shell_widgets::textLabel(QStringLiteral("● ") + detail.title, QStringLiteral("font-weight: 700;")));
  if (detail.content) {
    QLabel* content = shell_widgets::textLabel(*detail.content, QStringLiteral("color: rgba(255,255,255,128);"));
    content->setAlignment(Qt::AlignJustify);
    layout->addWidget(content);
  }
  if (detail.imageUrl) {
    // One field holds several links: "a.png, b.png," yields two pictures, as the empty last part
    // is skipped and trimmed() drops the space before the second.
    for (const QString& url : detail.imageUrl->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      CloudThumbnailOptions options;
      options.thumbnailWidth = kImageRequestWidth;
      options.cornerRadius = 8;
      auto* image = new CloudThumbnailImage(url.trimmed(), options, *_network, CloudImageDiskCache::instance());
      image->setObjectName(QStringLiteral("versionImage"));
      layout->addWidget(image);
    }
  }
  return block;
}

void VersionDialog::_onUpdate() {
  // Closing may destroy this view, so everything needed afterwards is copied to locals first and
  // no member is read after finishOf.
  const QString url = _version.downUrl;
  const QString versionName = _version.versionName;
  const VersionDialogDeps deps = _deps;
  // A QPointer becomes null if that window is destroyed with the dialog, which the check before
  // showDownload relies on.
  QPointer<QWidget> context = window();
  DialogRoute::finishOf(this);
  if (deps.installerDownloads && isDirectInstallerUrl(url)) {
    if (context && deps.showDownload) deps.showDownload(context, url, versionName);
    // Returns even when no download dialog could be shown, so an installer link is not opened in
    // the browser as well.
    return;
  }
  if (deps.openUrl) deps.openUrl(QUrl(url));
}

QCoro::Task<> showVersionDialog(QWidget* context, Version version, QList<VersionDetail> details, VersionDialogDeps deps) {
  CommonDialogOptions options;
  options.width = VersionDialog::kWidth;
  options.height = VersionDialog::kHeight;
  // The view draws its own title line, so the frame's header is left out and just the close
  // control is kept.
  options.showHeader = false;
  options.showClose = true;
  auto view = std::make_unique<VersionDialog>(std::move(version), std::move(details), std::move(deps));
  auto dialog = std::make_unique<CommonDialog>(std::move(options), std::move(view));
  co_await showCommonDialog(context, std::move(dialog));
}

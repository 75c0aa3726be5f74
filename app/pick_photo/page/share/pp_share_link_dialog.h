// The two link dialogs of a pick project: "选片分享" (the pick link, with the long-edge limit of the
// thumbnails the server sends) and "交付分享" (the delivery link, with the delivery folder). Both show and
// copy the link, set how long it stays valid and revoke it; every change is stored at once.
#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <array>
#include <cstdint>
#include <optional>

#include "app_export.h"
#include "pick_photo/page/share/pp_share_dialog_deps.h"

class CustomSlider;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

enum class PpShareLinkKind { Pick, Delivery };

class APP_EXPORT PpShareLinkDialogBody final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDefaultThumbMax = 1280;
  static constexpr int kMinThumbMax = 500;
  static constexpr int kMaxThumbMax = 4000;
  static constexpr std::int64_t kDefaultValidity = 1;  // "3天"
  static constexpr int kDialogWidth = 400;
  static constexpr int kMargin = 20;

  // The body opened with the link given at opening; it loads the stored values at once.
  PpShareLinkDialogBody(PpShareLinkKind kind, std::int64_t projectId, QString longUrl, QString shareUrl,
                        PpShareDialogDeps deps, QWidget* parent = nullptr);

  bool loaded() const { return _loaded; }
  const QString& url() const { return _url; }
  std::int64_t validity() const { return _validity; }
  double thumbMax() const { return _thumbMax; }
  const std::optional<QString>& folder() const { return _folder; }
  // The labels of the validity choices, codes 0 to 4.
  static const std::array<QString, 5>& validityLabels();

 private:
  void _build();
  void _show();
  QWidget* _buildLinkBox();
  QWidget* _buildFolderRow();
  QCoro::Task<> _load();
  QCoro::Task<> _pickFolder();
  void _copy(bool closeAfter);
  QCoro::Task<> _onValidityChanged(std::int64_t code);
  QCoro::Task<> _invalidateLink();
  QCoro::Task<> _persistThumbMax();
  // The link built again and its share link, reusing the last short link when the long link is the same.
  QCoro::Task<> _rebuildLink();
  QCoro::Task<QString> _guestLink();
  std::int64_t _nowMs() const;
  bool _hasDeliveryFolder() const;

  PpShareLinkKind _kind;
  std::int64_t _projectId;
  PpShareDialogDeps _deps;
  QString _longUrl;
  QString _shareUrl;
  QString _url;
  std::int64_t _validity = kDefaultValidity;
  double _thumbMax = kDefaultThumbMax;
  std::optional<QString> _folder;
  bool _loaded = false;

  CustomSlider* _slider = nullptr;
  QLabel* _folderText = nullptr;
  QPushButton* _chooseFolder = nullptr;
  QLabel* _urlText = nullptr;
  QToolButton* _copyIcon = nullptr;
  QWidget* _radioGroup = nullptr;
  std::array<QRadioButton*, 5> _radios{};
  QPushButton* _invalidate = nullptr;
  QPushButton* _copyButton = nullptr;
};

// Open over the context once the server runs and a link can be made (else a warning says why); complete when
// the dialog has closed. A click beside the dialog closes it.
APP_EXPORT QCoro::Task<> showPickRemoteQrDialog(QWidget* context, std::int64_t projectId, PpShareDialogDeps deps);
APP_EXPORT QCoro::Task<> showPickDeliveryDialog(QWidget* context, std::int64_t projectId, PpShareDialogDeps deps);

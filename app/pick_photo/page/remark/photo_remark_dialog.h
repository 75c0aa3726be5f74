// Marks one photo of a pick project with tags from the project's list and a free remark: the tag chips only
// while tags are on and listed, the remark box only while remarks are on. "完成" stores both through the pick
// controller and closes with true; "取消" and Esc close without storing. The owner calls `rebuild` on every
// update of the controller; the tags and remark being edited stay the dialog's own.
#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "app_export.h"
#include "pick_photo/data/local_photo.h"
#include "pick_photo/data/pp_project_settings.h"

class DecodedImageCache;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class PpWrapLayout;

struct PpRemarkSeams {
  std::function<std::optional<PpProjectSettings>()> settings;
  std::function<QCoro::Task<>(const LocalPhoto&)> updateTagsAndRemark;
  // The success info bar.
  std::function<void(const QString&)> showSaved;
};

class APP_EXPORT PhotoRemarkDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxRemarkLength = 140;

  PhotoRemarkDialog(LocalPhoto photo, PpRemarkSeams seams, DecodedImageCache& images, QWidget* parent = nullptr);

  void rebuild();
  void checkTag(const QString& tag);
  QCoro::Task<> save();
  const QStringList& selectedTags() const { return _selected; }

 private:
  void _loadSettings();
  void _build();
  void _showPhoto();

  LocalPhoto _photo;
  PpRemarkSeams _seams;
  DecodedImageCache& _images;
  std::optional<PpProjectSettings> _settings;
  QStringList _selected;
  QString _remark;
  QWidget* _body = nullptr;
  QLabel* _picture = nullptr;
  QWidget* _tagSection = nullptr;
  QWidget* _chips = nullptr;
  QWidget* _remarkSection = nullptr;
  QPlainTextEdit* _remarkBox = nullptr;
  bool _saving = false;
};

// Shows the dialog for the photo over the window of `context` in the app's dialog frame and completes when it
// has closed.
APP_EXPORT QCoro::Task<> showPhotoRemarkDialog(QWidget* context, LocalPhoto photo, PpRemarkSeams seams,
                                               DecodedImageCache& images);

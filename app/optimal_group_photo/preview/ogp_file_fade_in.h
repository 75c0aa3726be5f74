// A photo file shown through the fading image view, decoded off the UI thread at a given pixel size and
// stretched to the widget. A new key decodes again and fades the new picture in; the same key keeps it. A
// new key of another file takes the old picture away at once, one of the same file keeps it until the new
// one arrives.
#pragma once

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>

#include "app_export.h"
#include "page/component/common/image_fit.h"

class FadeInImageWidget;

class APP_EXPORT OgpFileFadeIn : public QWidget {
  Q_OBJECT

 public:
  explicit OgpFileFadeIn(ImageFit fit = ImageFit::Fill, QWidget* parent = nullptr);
  ~OgpFileFadeIn() override;

  void setFile(const QString& key, const QString& path, QSize decodeSize);
  const QString& key() const { return _key; }
  // The key whose decode has come back (shown, or nothing shown when its file could not be read).
  const QString& shownKey() const { return _shownKey; }
  // The decoded picture once it has arrived; null before and when the file cannot be read.
  QImage image() const;
  int decodeCount() const { return _decodeCount; }

 Q_SIGNALS:
  void imageArrived();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _show(QImage image);

  ImageFit _fit;
  QString _key;
  QString _path;
  QString _shownKey;
  std::uint64_t _generation = 0;
  int _decodeCount = 0;
  QPointer<FadeInImageWidget> _view;
};

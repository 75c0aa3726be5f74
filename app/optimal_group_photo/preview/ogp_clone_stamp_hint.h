// The hint of the clone stamp overlay: what the active brush tool still lacks, shown at the photo's bottom.
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "app_export.h"
#include "optimal_group_photo/preview/ogp_clone_stamp_overlay.h"

// The hint's text, or none when the tool has what it needs (or input is off).
APP_EXPORT std::optional<QString> ogpCloneStampHintText(const OgpCloneStampOverlayInputs& inputs);

// White text on a dark rounded plate; it never takes the pointer.
class APP_EXPORT OgpCloneStampHint : public QWidget {
  Q_OBJECT

 public:
  explicit OgpCloneStampHint(QWidget* parent = nullptr);
  void setText(const QString& text);
  const QString& text() const { return _text; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _text;
};

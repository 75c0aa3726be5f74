// One ID photo specification: its name, category and size in pixels and millimetres, and the labels the
// specification picker shows.
#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

#include "app_export.h"

struct APP_EXPORT IdPhotoSpec {
  QString id;
  QString name;
  QString category;  // "other" when the service sends none
  std::optional<qint64> widthPx;
  std::optional<qint64> heightPx;
  std::optional<double> widthMm;
  std::optional<double> heightMm;
  std::optional<qint64> dpi;  // the print resolution, dots per inch; none unless 1…65535
  bool custom = false;

  // "id" and "name" are required text, "custom" a flag or null; the sizes and "dpi" are read leniently
  // (numbers or numeric text, none otherwise). Throws JsonRecordError.
  static IdPhotoSpec fromJson(const QJsonValue& json);

  // Both pixel sizes above 0 and not custom.
  bool selectable() const;
  // "35×49.5mm" when both millimetre sizes are known, else "295×413px" when both pixel sizes are above 0,
  // else "".
  QString sizeLabel() const;
  // "一寸 (25×35mm)", or the name alone when there is no size label.
  QString comboLabel() const;
};

namespace id_photo_spec_detail {
// Null and unreadable values give none; integers stay; other numbers round half away from zero; texts are
// parsed.
APP_EXPORT std::optional<qint64> readInt(const QJsonValue& value);
APP_EXPORT std::optional<double> readDouble(const QJsonValue& value);
}  // namespace id_photo_spec_detail

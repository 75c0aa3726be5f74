/*
 * Turns the export format into a short stored name and back through one table, so that reading and
 * writing agree.
 */
#include "optimal_group_photo/controller/ogp_export_format_memory.h"

#include <array>
#include <utility>

#include "utils/app_key_value_store.h"

namespace {

// Settings hold these names, so changing one makes a choice stored under the old name read back as
// JPG.
constexpr std::array<std::pair<OgpExportFormat, const char*>, 3> kOgpFormatNames{{
    {OgpExportFormat::jpg, "jpg"}, {OgpExportFormat::psd, "psd"}, {OgpExportFormat::materialPack, "material_pack"}}};

}  // namespace

OgpExportFormat ogpRememberedExportFormat(const AppKeyValueStore& settings) {
  const std::optional<QJsonValue> stored = settings.read(QLatin1String(kOgpExportFormatKey));
  // A missing key or a value that is not a string gives an empty name, which matches no entry.
  const QString name = stored ? stored->toString() : QString();
  for (const auto& [format, known] : kOgpFormatNames) {
    if (name == QLatin1String(known)) return format;
  }
  return OgpExportFormat::jpg;
}

void ogpRememberExportFormat(AppKeyValueStore& settings, OgpExportFormat format) {
  for (const auto& [known, name] : kOgpFormatNames) {
    if (known == format) settings.write(QLatin1String(kOgpExportFormatKey), QString::fromLatin1(name));
  }
}

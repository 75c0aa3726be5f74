/*
 * Tells a failed group-photo export from a good one by the prefix of its text, and throws whatever
 * follows that prefix.
 */
#include "bridge_client/engine_ogp_export_marker.h"

#include <string_view>

#include "bridge_client/engine_exceptions.h"

namespace {

constexpr std::string_view kOgpExportErrorPrefix = "__vx_ogp_export_error__\n";

}  // namespace

QString ogpExportResultOrError(const std::string& text) {
  if (std::string_view(text).starts_with(kOgpExportErrorPrefix)) {
    throw EngineCallException(text.substr(kOgpExportErrorPrefix.size()));
  }
  return QString::fromStdString(text);
}

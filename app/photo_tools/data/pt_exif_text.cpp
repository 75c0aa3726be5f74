/*
 * Joins the entries in their given order into tab-separated lines, each ended by a newline; no
 * entries give an empty text.
 */
#include "photo_tools/data/pt_exif_text.h"

#include "photo_tools/data/exif_tag_zh.h"

QString ptExifClipboardText(const PtExifEntries& entries) {
  QString text;
  for (const auto& [key, value] : entries) {
    text += key + QLatin1Char('\t') + zhExifTagDescription(key) + QLatin1Char('\t') +
            ptTruncateExifValue(value, kPtExifClipboardValueLimit) + QLatin1Char('\n');
  }
  return text;
}

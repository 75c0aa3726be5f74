/*
 * Sorts each photo's result into one cause for the lack of faces and turns the tally into a
 * message. When all photos share one cause, that cause gets its own advice; otherwise the message
 * lists the count per cause. Only the first processing error is quoted, shortened by
 * ogpImportShortError.
 */
#include "optimal_group_photo/service/import/ogp_import_no_face_message.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// The first four values index the counts and the labels in explainOgpImportNoFaces, so their order
// must match and none must stay last.
enum class OgpNoFaceClass { processingError, notClear, tooSmall, noFace, none };

// Photos whose long side is at least this large are searched tile by tile when nothing is found.
constexpr std::uint32_t kOgpLargePhotoSide = 3000;
constexpr qsizetype kOgpShortErrorLength = 80;

// The checks run by priority: an error wins over the diagnosis, and without a diagnosis only the
// face list decides. A 4000 x 3000 photo with no raw face is tooSmall if it was not tiled, but
// noFace if it was, since the tile search found nothing either. An unknown size counts as 0 and so
// ends as noFace.
OgpNoFaceClass ogpClassifyNoFace(const bridge::ImageFaceResult& result) {
  if (result.error && !QString::fromStdString(*result.error).trimmed().isEmpty()) return OgpNoFaceClass::processingError;
  if (!result.detect_diag) return result.faces.empty() ? OgpNoFaceClass::noFace : OgpNoFaceClass::none;
  const bridge::OgpImportDetectDiag& diag = *result.detect_diag;
  if (diag.raw_face_count > 0 && diag.kept_face_count == 0) return OgpNoFaceClass::notClear;
  if (diag.raw_face_count == 0) {
    const std::uint32_t longSide = std::max(result.width.value_or(0), result.height.value_or(0));
    return diag.tiled || longSide < kOgpLargePhotoSide ? OgpNoFaceClass::noFace : OgpNoFaceClass::tooSmall;
  }
  return OgpNoFaceClass::none;
}

}  // namespace

QString ogpImportShortError(const std::optional<std::string>& error) {
  if (!error || error->empty()) return QStringLiteral("未知错误");
  QString text = QString::fromStdString(*error);
  // At most one prefix is removed, and the length is measured afterwards: 100 remaining characters
  // become 80 and an ellipsis.
  for (const QString& prefix : {QStringLiteral("找人脸失败: "), QStringLiteral("打开照片失败: "), QStringLiteral("处理异常: ")}) {
    if (text.startsWith(prefix)) {
      text = text.mid(prefix.size());
      break;
    }
  }
  if (text.size() > kOgpShortErrorLength) return text.left(kOgpShortErrorLength) + QStringLiteral("…");
  return text;
}

QString explainOgpImportNoFaces(const std::vector<bridge::ImageFaceResult>& results) {
  const QString noResults = QStringLiteral("没有检测到人脸，请使用含清晰正脸的照片");
  if (results.empty()) return noResults;
  std::array<int, 4> counts{};
  std::optional<std::string> firstError;
  for (const bridge::ImageFaceResult& result : results) {
    const OgpNoFaceClass kind = ogpClassifyNoFace(result);
    if (kind == OgpNoFaceClass::none) continue;
    if (kind == OgpNoFaceClass::processingError && !firstError) firstError = result.error;
    ++counts[static_cast<std::size_t>(kind)];
  }
  const int total = static_cast<int>(results.size());
  // The comparison is with the number of results, not of classified ones, so a single photo of
  // kind none rules out the one-cause messages.
  auto all = [&](OgpNoFaceClass kind) { return counts[static_cast<std::size_t>(kind)] == total; };
  if (all(OgpNoFaceClass::processingError)) {
    return QStringLiteral("照片处理失败：") + ogpImportShortError(firstError) +
           QStringLiteral("。请检查照片是否损坏，或可用运行内存是否足够");
  }
  if (all(OgpNoFaceClass::notClear)) return QStringLiteral("已检测到人脸，但均未达到清晰度要求，请换用更清晰、正面的照片");
  if (all(OgpNoFaceClass::tooSmall)) return QStringLiteral("照片分辨率较高，人脸在画面中占比过小，未能检出。");
  if (all(OgpNoFaceClass::noFace)) return QStringLiteral("照片中未检测到人脸，请使用含清晰正脸的照片");
  static const std::array<QString, 4> labels{QStringLiteral(" 张处理异常"), QStringLiteral(" 张人脸不够清晰"),
                                             QStringLiteral(" 张人脸在画面中过小"), QStringLiteral(" 张未检测到人脸")};
  QStringList parts;
  // With 2 photos tooSmall and 3 noFace the parts are " 2 张人脸在画面中过小"-style entries in enum order,
  // and causes with a zero count are left out.
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] > 0) parts.push_back(QString::number(counts[i]) + labels[i]);
  }
  // Reached when each result was classed as none.
  if (parts.isEmpty()) return noResults;
  return QStringLiteral("导入的 ") + QString::number(total) + QStringLiteral(" 张照片中：") + parts.join(QStringLiteral("，")) +
         QStringLiteral("。请换用人脸更大、更清晰的照片");
}

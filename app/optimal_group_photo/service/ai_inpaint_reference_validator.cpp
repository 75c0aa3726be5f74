/*
 * Decides whether reference photos may be used, with nullopt meaning accepted and otherwise a
 * message ready to show. The file check goes from cheap to costly: existence, length, then the
 * signature at the start of the file. The path list check and the filter both build on it and add
 * the total size for presets other than image2. The first stops at the first problem, while the
 * filter goes on and gathers accepted paths and messages side by side.
 */
#include "optimal_group_photo/service/ai_inpaint_reference_validator.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// Exact multiples of 1'048'576 (50 and 15), so the whole-number division in
// aiInpaintReferenceMaxMbLabel() loses nothing.
constexpr std::int64_t kAiRefImage2MaxBytes = 52'428'800;
constexpr std::int64_t kAiRefOtherMaxBytes = 15'728'640;
constexpr qint64 kAiRefSignatureBytes = 16;

QString aiRefDisplayName(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  return name.isEmpty() ? path : name;
}

// MB starts at exactly 1'048'576 bytes: 1'572'864 gives "1.5MB", 512'000 gives "500.0KB".
QString aiRefSizeLabel(std::int64_t bytes) {
  if (bytes > 1'048'575) return QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 1) + QStringLiteral("MB");
  return QString::number(static_cast<double>(bytes) / 1024.0, 'f', 1) + QStringLiteral("KB");
}

QString aiRefTooLargeMessage(const QString& path, std::int64_t bytes, AiImageModelPreset preset) {
  return aiRefDisplayName(path) + QStringLiteral("：体积 ") + aiRefSizeLabel(bytes) + QStringLiteral("，超过 ") +
         aiInpaintReferenceMaxMbLabel(preset) + QStringLiteral(" 上限");
}

QString aiRefFormatMessage(const QString& path) {
  return aiRefDisplayName(path) + QStringLiteral("：格式不支持，请使用 JPG / PNG / WebP");
}

}  // namespace

std::int64_t aiInpaintReferenceMaxBytesFor(AiImageModelPreset preset) {
  return preset == AiImageModelPreset::image2 ? kAiRefImage2MaxBytes : kAiRefOtherMaxBytes;
}

QString aiInpaintReferenceMaxMbLabel(AiImageModelPreset preset) {
  return QString::number(aiInpaintReferenceMaxBytesFor(preset) / 1'048'576) + QStringLiteral("MB");
}

bool aiInpaintReferenceFormatSupported(const QByteArray& bytes) {
  // The casts matter where char is signed: byte 0xFF would then be -1 and never equal 0xFF.
  if (bytes.size() >= 2 && static_cast<quint8>(bytes[0]) == 0xFF && static_cast<quint8>(bytes[1]) == 0xD8) return true;
  if (bytes.size() >= 8 && bytes.startsWith("\x89PNG")) return true;
  // RIFF also contains other formats such as WAV, so the type at bytes 8 to 11 has to be checked
  // too.
  return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
}

std::optional<QString> validateAiInpaintReferenceBytes(const QByteArray& bytes, const QString& path,
                                                       AiImageModelPreset preset) {
  if (bytes.isEmpty()) return aiRefDisplayName(path) + QStringLiteral("：文件为空");
  if (bytes.size() > aiInpaintReferenceMaxBytesFor(preset)) return aiRefTooLargeMessage(path, bytes.size(), preset);
  if (!aiInpaintReferenceFormatSupported(bytes)) return aiRefFormatMessage(path);
  return std::nullopt;
}

std::optional<QString> validateAiInpaintReferenceFile(const QString& path, AiImageModelPreset preset) {
  const QFileInfo info(path);
  if (!info.exists()) return aiRefDisplayName(path) + QStringLiteral("：文件不存在");
  if (info.size() > aiInpaintReferenceMaxBytesFor(preset)) return aiRefTooLargeMessage(path, info.size(), preset);
  QFile file(path);
  // A file that cannot be opened yields no bytes, as an empty file does, and both end in the
  // format message.
  const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(kAiRefSignatureBytes) : QByteArray();
  if (!aiInpaintReferenceFormatSupported(head)) return aiRefFormatMessage(path);
  return std::nullopt;
}

std::optional<QString> validateAiInpaintReferencePathList(const QStringList& paths, AiImageModelPreset preset) {
  std::int64_t total = 0;
  for (const QString& path : paths) {
    if (auto message = validateAiInpaintReferenceFile(path, preset)) return message;
    if (preset == AiImageModelPreset::image2) continue;
    total += QFileInfo(path).size();
    // Checked after each file, so the files behind the one that crosses the limit are not looked
    // at: with three files of 15 MB the third makes 45 MB and ends the loop.
    if (total > kAiInpaintReferenceTotalMaxBytes) return aiInpaintReferenceTotalTooLargeMessage();
  }
  return std::nullopt;
}

OgpAiInpaintReferenceFilterResult filterAiInpaintReferencePaths(const QStringList& candidates, int maxCount,
                                                                AiImageModelPreset preset) {
  OgpAiInpaintReferenceFilterResult result;
  QSet<QString> seen;
  std::int64_t total = 0;
  for (const QString& path : candidates) {
    // `seen` holds accepted paths only, so a rejected path that comes again is checked again and
    // can add a second message.
    if (path.isEmpty() || seen.contains(path)) continue;
    // Tested before the file is touched; the loop goes on so that each further new path gets its
    // own message.
    if (result.accepted.size() >= maxCount) {
      result.rejected << aiRefDisplayName(path) + QStringLiteral("：已达参考图上限 ") + QString::number(maxCount) +
                             QStringLiteral(" 张");
      continue;
    }
    if (auto message = validateAiInpaintReferenceFile(path, preset)) {
      result.rejected << *message;
      continue;
    }
    if (preset != AiImageModelPreset::image2) {
      const std::int64_t size = QFileInfo(path).size();
      // A rejected file does not count towards the total, so a smaller one after it can still fit:
      // of 14, 14, 14 and 10 MB the third is refused at 42, and the fourth is accepted at 38.
      if (total + size > kAiInpaintReferenceTotalMaxBytes) {
        result.rejected << aiRefDisplayName(path) + QStringLiteral("：加入后参考图总体会超过 40MB，请减少张数或压缩图片");
        continue;
      }
      total += size;
    }
    seen.insert(path);
    result.accepted << path;
  }
  return result;
}

QString aiInpaintReferenceTotalTooLargeMessage() {
  return QStringLiteral("参考图总体积超过 40MB，请减少张数或压缩图片");
}

// An inpaint engine and model packs for the editor's logic: sizes and failures scripted per photo, previews
// that paint the masked pixels black on a grey photo of the measured size, preview files written as real
// JPEGs, and every call recorded.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include "bridge_client/engine_exceptions.h"
#include "inpaint/service/ip_inpaint_engine.h"
#include "support/answer_gate.h"

namespace ip_test {

class IpScriptedEngine final : public IpInpaintEngine {
 public:
  MissingModelFiles missing;
  std::optional<QString> checkFailure;
  QHash<QString, QSize> sizes;           // a photo not listed has 40 × 30 pixels
  QStringList unreadable;                // photos whose size and repair fail
  std::optional<QByteArray> nextPreview;  // replaces the next preview's bytes
  std::vector<std::vector<bridge::InpaintStroke>> previewStrokes;
  QStringList previewPaths;
  QStringList writtenImages;  // output paths of the full-resolution repairs
  int sizeReads = 0;
  QStringList checkedUrls;  // of the last model check
  QString checkedFolder;
  AnswerGate repairGate;  // both repairs wait here while it is closed

  QCoro::Task<MissingModelFiles> missingModelFiles(QStringList urls, QString folderKey) override {
    checkedUrls = urls;
    checkedFolder = folderKey;
    if (checkFailure) throw EngineCallException(checkFailure->toStdString());
    co_return MissingModelFiles(missing);  // a member is moved from by co_return
  }
  QCoro::Task<QByteArray> inpaintPreview(QString imagePath, std::vector<bridge::InpaintStroke> strokes) override {
    co_await repairGate.pass();
    if (unreadable.contains(imagePath)) throw EngineCallException("无法读取图片");
    previewPaths << imagePath;
    previewStrokes.push_back(strokes);
    if (nextPreview) co_return *std::exchange(nextPreview, std::nullopt);
    co_return packed(repaired(sizeOf(imagePath), strokes));
  }
  QCoro::Task<QString> inpaintImage(QString inputPath, std::vector<bridge::InpaintStroke> strokes, QString outputPath,
                                    std::uint32_t quality) override {
    co_await repairGate.pass();
    if (unreadable.contains(inputPath)) throw EngineCallException("无法读取图片");
    if (!repaired(sizeOf(inputPath), strokes).save(outputPath, "JPG", int(quality))) {
      throw EngineCallException(("无法保存图像 " + outputPath).toStdString());
    }
    writtenImages << outputPath;
    co_return QStringLiteral("Inpaint completed");
  }
  QCoro::Task<QString> savePreviewRgba(QByteArray rgba, std::uint32_t width, std::uint32_t height, QString outputPath,
                                       std::uint32_t quality) override {
    if (rgba.size() < qsizetype(width) * height * 4) throw EngineCallException("RGBA 数据大小不匹配");
    const QImage image(reinterpret_cast<const uchar*>(rgba.constData()), int(width), int(height), int(width) * 4,
                       QImage::Format_RGBA8888);
    if (!image.save(outputPath, "JPG", int(quality))) throw EngineCallException("无法保存图像");
    co_return QStringLiteral("Saved");
  }
  QCoro::Task<bridge::ImageDimensions> getImageDimensions(QString imagePath) override {
    ++sizeReads;
    if (unreadable.contains(imagePath)) throw EngineCallException("无法读取图片");
    const QSize size = sizeOf(imagePath);
    co_return bridge::ImageDimensions{.width = std::uint32_t(size.width()), .height = std::uint32_t(size.height())};
  }

  QSize sizeOf(const QString& path) const { return sizes.value(path, QSize(40, 30)); }

  // Grey, with the paint strokes' discs black and the erase strokes' discs grey again, in order.
  static QImage repaired(QSize size, const std::vector<bridge::InpaintStroke>& strokes) {
    QImage image(size, QImage::Format_RGBA8888);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    for (const bridge::InpaintStroke& stroke : strokes) {
      painter.setBrush(stroke.is_erase ? QColor(128, 128, 128) : QColor(Qt::black));
      for (std::size_t i = 0; i + 1 < stroke.points.size(); i += 2) {
        painter.drawEllipse(QPointF(stroke.points[i], stroke.points[i + 1]), stroke.brush_radius, stroke.brush_radius);
      }
    }
    return image;
  }
  static QByteArray packed(const QImage& image) {
    QByteArray bytes;
    for (const std::uint32_t side : {std::uint32_t(image.width()), std::uint32_t(image.height())}) {
      for (int shift = 0; shift < 32; shift += 8) bytes.append(char((side >> shift) & 0xFF));
    }
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < rgba.height(); ++y) {
      bytes.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4);
    }
    return bytes;
  }
};

// Holds counted per pack; a load can be made to fail once.
class IpCountingPacks final : public IpModelPacks {
 public:
  QHash<QString, int> holders;
  QSet<QString> loaded;
  int ensureCalls = 0;
  std::optional<QString> loadFailure;

  bool isPackLoaded(const QString& packName) const override { return loaded.contains(packName); }
  QCoro::Task<> ensurePack(QString packName) override {
    ++ensureCalls;
    if (loadFailure) throw EngineCallException(std::exchange(loadFailure, std::nullopt)->toStdString());
    ++holders[packName];
    loaded.insert(packName);
    co_return;
  }
  QCoro::Task<> releasePack(QString packName) override {
    if (--holders[packName] <= 0) loaded.remove(packName);
    co_return;
  }
};

}  // namespace ip_test

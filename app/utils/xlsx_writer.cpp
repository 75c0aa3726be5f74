#include "utils/xlsx_writer.h"

#include <QFile>
#include <QImage>

#include <cmath>

std::expected<XlsxWriterWorkbook, QString> XlsxWriterWorkbook::create() {
  auto folder = std::make_unique<QTemporaryDir>();
  if (!folder->isValid()) return std::unexpected(QStringLiteral("无法创建临时目录: %1").arg(folder->errorString()));
  const QString path = folder->filePath(QStringLiteral("workbook.xlsx"));
  lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
  if (!workbook) return std::unexpected(QStringLiteral("无法创建工作簿"));
  return XlsxWriterWorkbook(std::move(folder), path, workbook);
}

std::expected<QByteArray, QString> XlsxWriterWorkbook::saveToBytes() {
  // workbook_close frees the workbook in every outcome.
  const lxw_error closed = workbook_close(_workbook.release());
  if (auto checked = checkXlsxStep(closed, "保存工作簿"); !checked) return std::unexpected(checked.error());
  QFile file(_path);
  if (!file.open(QIODevice::ReadOnly)) return std::unexpected(QStringLiteral("无法读取工作簿: %1").arg(file.errorString()));
  return file.readAll();
}

std::expected<void, QString> checkXlsxStep(lxw_error error, const char* step) {
  if (error == LXW_NO_ERROR) return {};
  return std::unexpected(QStringLiteral("%1失败: %2").arg(QString::fromUtf8(step), QString::fromUtf8(lxw_strerror(error))));
}

namespace {

// The density libxlsxwriter reads from the file; a picture that states none (Qt then reports its default of
// 3780 dots per metre) counts as 96 dpi, as libxlsxwriter takes it.
double pictureDpi(int dotsPerMetre) {
  const double dpi = dotsPerMetre * 0.0254;
  return dotsPerMetre <= 0 || std::abs(dpi - 96.0) < 0.5 ? 96.0 : dpi;
}

}  // namespace

std::expected<lxw_image_options, QString> xlsxPictureSizedInPixels(const QByteArray& picture, int width, int height) {
  const QImage image = QImage::fromData(picture);
  if (image.isNull()) return std::unexpected(QStringLiteral("头像图片无法解码"));
  // libxlsxwriter shows a picture at its pixel size times 96 / its dpi, then applies the scale.
  const double shownWidth = image.width() * 96.0 / pictureDpi(image.dotsPerMeterX());
  const double shownHeight = image.height() * 96.0 / pictureDpi(image.dotsPerMeterY());
  lxw_image_options options{};
  options.x_scale = width / shownWidth;
  options.y_scale = height / shownHeight;
  return options;
}

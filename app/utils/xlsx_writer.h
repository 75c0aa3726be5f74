// A workbook being written with libxlsxwriter, owned for its whole life and saved to bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <expected>
#include <memory>

class XlsxWriterWorkbook {
 public:
  // A new, empty workbook; fails when no temporary folder can hold its file.
  static std::expected<XlsxWriterWorkbook, QString> create();

  lxw_workbook* get() const { return _workbook.get(); }
  // Writes the workbook and returns the file's bytes; the workbook is gone afterwards, whatever the outcome.
  std::expected<QByteArray, QString> saveToBytes();

 private:
  struct Free {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
  };
  XlsxWriterWorkbook(std::unique_ptr<QTemporaryDir> folder, QString path, lxw_workbook* workbook)
      : _folder(std::move(folder)), _path(std::move(path)), _workbook(workbook) {}

  std::unique_ptr<QTemporaryDir> _folder;
  QString _path;
  std::unique_ptr<lxw_workbook, Free> _workbook;
};

// Nothing on LXW_NO_ERROR, else the step and libxlsxwriter's reason.
std::expected<void, QString> checkXlsxStep(lxw_error error, const char* step);
// Image options that show the picture at exactly width × height pixels whatever its own size and density.
std::expected<lxw_image_options, QString> xlsxPictureSizedInPixels(const QByteArray& picture, int width, int height);

// The roster page's three exports driven through its "导出名单" menu as a user drives them, each confirmed and
// saved through the system's save chooser into `folder`, then read back by outside readers: the workbook by
// openpyxl, the name sheet by Pillow (white ground, a grey label block per row, each named face's column
// of ink under its place in the photo), and the transparent roster by Pillow after its font size slider was
// dragged and its font colour typed into the colour picker (RGBA of the size the dialog shows, transparent
// off the names, opaque in the chosen colour on them). The page must show a seated class with 王芳 and 李娜
// in the back row, 刘洋 in the middle and 黄敏 in the front, and no other names.
#pragma once

#include <QString>

#include <chrono>
#include <expected>
#include <functional>

class QWidget;

std::expected<void, QString> exportGprRosterFiles(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                                  const std::function<void(const QString& name, QWidget& window)>& shoot);

/*
 * Exports a roster in three forms, as a workbook, a name sheet and a transparent PNG, each through
 * the export menu, a confirmation and the save chooser, and checks each file with an outside
 * reader. chooseAndConfirm and saveThroughChooser are the shared path; the transparent roster puts
 * its style dialog between them. What the files should hold comes from a fixed string, from the
 * controller's faces, or from the dialog's layout and style. The steps run in order on one shown
 * project page and stop at the first error. The last one reopens the dialog to see that the style
 * was kept.
 */
#include "gpr_export_shots.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "event_loop_wait.h"
#include "still_screen.h"
#include "folder_chooser_input.h"
#include "gpr_export_readers.h"
#include "group_photo_roster/page/detail/gpr_project_detail_page.h"
#include "group_photo_roster/page/preview/gpr_group_photo_image_layer.h"
#include "group_photo_roster/page/transparent/gpr_transparent_roster_export_dialog.h"
#include "group_photo_roster/page/transparent/gpr_transparent_roster_settings_panel.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_track_area.h"
#include "shown_widgets.h"
#include "user_input.h"

namespace {

using GprShoot = std::function<void(const QString& name, QWidget& window)>;

constexpr int kSliderDragPx = 60;
// How far a name column may sit from its face's place in the photo, as a share of the sheet's width: the
// label column takes the sheet's left part, so the names area is a little narrower than the sheet.
constexpr double kNameColumnSlack = 0.12;

GprProjectDetailPage* shownPage() { return shownWidget<GprProjectDetailPage>(); }
// Null when no project page is shown, so waits can poll it while the page is changing.
GprProjectDetailController* shownController() { return shownPage() != nullptr ? shownPage()->controller() : nullptr; }

class GprExports {
 public:
  GprExports(QWidget& window, const QString& folder, std::chrono::milliseconds safety, const GprShoot& shoot)
      : _window(window), _folder(folder), _safety(safety), _shoot(shoot) {}

  std::expected<void, QString> workbook();
  std::expected<void, QString> nameSheet();
  std::expected<void, QString> transparentRoster();

 private:
  std::expected<void, QString> chooseAndConfirm(const QString& entry, const QString& confirmShot);
  std::expected<void, QString> saveThroughChooser(const QString& path);
  // `ink`: the font colour picked.
  std::expected<void, QString> editTheStyle(GprTransparentRosterExportDialog& dialog, QColor& ink);
  std::expected<GprTransparentRosterExportDialog*, QString> openTransparentRosterDialog();
  std::expected<void, QString> reopenedWithTheStyle(const QString& sizeShown, QColor ink);

  QWidget& _window;
  QString _folder;
  std::chrono::milliseconds _safety;
  // A reference to the caller's function, which has to outlive this object; the folder path is
  // copied.
  const GprShoot& _shoot;
};

// The entry of the export menu under "导出名单", then "确定" on the confirmation it asks first.
std::expected<void, QString> GprExports::chooseAndConfirm(const QString& entry, const QString& confirmShot) {
  if (auto pressed = clickAsUserWhenFree(*shownPage()->exportRosterButton(), _safety); !pressed) return pressed;
  const auto opened = waitUntil([] { return shownPage() != nullptr && shownPage()->exportMenu().openMenu() != nullptr; },
                                _safety, QStringLiteral("the export menu"));
  if (!opened) return opened;
  // Fetched after the wait, since the menu exists only once the click has opened it.
  QMenu* menu = shownPage()->exportMenu().openMenu();
  const QList<QAction*> actions = menu->actions();
  const auto found = std::ranges::find_if(actions, [&](const QAction* action) { return action->text() == entry; });
  if (found == actions.end()) return std::unexpected(QStringLiteral("the export menu offers no %1").arg(entry));
  // The entry's place is read only after the screen is still, so the click does not aim at a menu
  // that is still moving.
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the export menu")); !still)
    return std::unexpected(still.error());
  if (auto chosen = clickAsUser(*menu, menu->actionGeometry(*found).center()); !chosen) return chosen;
  // The label is required along with the button, because a 确定 button alone could belong to another
  // dialog.
  const auto confirm = waitUntil(
      [] { return shownLabel(QStringLiteral("是否确定导出？")) != nullptr && shownButton(QStringLiteral("确定")) != nullptr; },
      _safety, QStringLiteral("the confirmation of %1").arg(entry));
  if (!confirm) return confirm;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the export confirmation")); !still)
    return std::unexpected(still.error());
  // An empty name skips the picture; the transparent roster passes one, as it comes through here
  // twice.
  if (!confirmShot.isEmpty()) _shoot(confirmShot, _window);
  return clickAsUserWhenFree(*shownButton(QStringLiteral("确定")), _safety);
}

std::expected<void, QString> GprExports::saveThroughChooser(const QString& path) {
  if (auto chose = chooseFileInSaveChooser(path, _safety); !chose) return chose;
  // The file's existence is not enough, since it can appear before its content is complete. The
  // controller must also have stopped being busy before the file is read.
  return waitUntil(
      [&] { return QFileInfo::exists(path) && shownController() != nullptr && !shownController()->busy(); }, _safety,
      QStringLiteral("%1 written").arg(path));
}

std::expected<void, QString> GprExports::workbook() {
  const QString saved = QDir(_folder).filePath(QStringLiteral("三年二班名单.xlsx"));
  if (auto confirmed = chooseAndConfirm(QStringLiteral("导出为 Excel"), QStringLiteral("gpr_export_confirm")); !confirmed)
    return confirmed;
  if (auto written = saveThroughChooser(saved); !written) return written;
  const auto names = readRosterWorkbookNames(saved);
  if (!names) return std::unexpected(names.error());
  // The back row at the top of the sheet; the dim face of the middle row is not found yet, so 刘洋 is its second.
  const QString expected = QStringLiteral("D2=王芳 F2=李娜 C3=刘洋 D4=黄敏");
  // Compared as one string, so a missing, extra or misplaced name fails, and the message shows
  // both sides.
  if (*names != expected) return std::unexpected(QStringLiteral("openpyxl reads %1, not %2").arg(*names, expected));
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("gpr_exported")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("gpr_exported"), _window);
  return {};
}

// The named faces' centres as shares of the photo's width, for every seat row from the back row down (also
// rows without a name), left to right.
std::vector<std::vector<double>> namedCentresByRowFromTheBack() {
  // At least 1, so the shares below do not divide by zero when the width is unset.
  const int photoWidth = std::max(1, shownPage()->imageLayer()->inputs().imageWidth);
  const std::vector<GprGroupFace>& faces = shownController()->groupFaces();
  std::int64_t rows = 0;
  // The highest row number gives the number of rows; a face without a row counts as 0. With no
  // placed face the result is empty.
  for (const GprGroupFace& face : faces) rows = std::max(rows, face.gridRow.value_or(0));
  std::vector<std::vector<double>> ordered(static_cast<std::size_t>(rows));
  for (const GprGroupFace& face : faces) {
    // Row numbers start at 1 and the highest is the back row, so the index is reversed: with three
    // rows, row 3 goes to index 0 and row 1 to index 2. The share is the face's middle: x 400 and
    // width 200 in a photo 2000 wide give 0.25. Rows whose faces lack names stay as empty vectors,
    // which keeps the row count comparable with the sheet's label blocks.
    if (face.gridRow && *face.gridRow >= 1 && face.matchedName && !face.matchedName->trimmed().isEmpty())
      ordered[static_cast<std::size_t>(rows - *face.gridRow)].push_back((face.x + face.width / 2) / photoWidth);
  }
  // Faces arrive in the controller's order, while the sheet is read from left to right.
  for (std::vector<double>& row : ordered) std::ranges::sort(row);
  return ordered;
}

// For the error message only: the rows {0.25, 0.75} and {} become "[0.250 0.750] []".
QString joinedShares(const std::vector<std::vector<double>>& rows) {
  QStringList lines;
  for (const std::vector<double>& row : rows) {
    QStringList shares;
    for (double share : row) shares << QString::number(share, 'f', 3);
    lines << QLatin1Char('[') + shares.join(u' ') + QLatin1Char(']');
  }
  return lines.join(u' ');
}

std::expected<void, QString> GprExports::nameSheet() {
  const QString saved = QDir(_folder).filePath(QStringLiteral("三年二班名单.png"));
  if (auto confirmed = chooseAndConfirm(QStringLiteral("导出为图片"), QStringLiteral("gpr_name_sheet_confirm")); !confirmed)
    return confirmed;
  if (auto written = saveThroughChooser(saved); !written) return written;
  const auto sheet = readNameSheet(saved);
  if (!sheet) return std::unexpected(sheet.error());
  // The longer side may be at most 16384 pixels and the width must be at least 2000.
  if (std::max(sheet->size.width(), sheet->size.height()) > 16384 || sheet->size.width() < 2000)
    return std::unexpected(QStringLiteral("the name sheet is %1 × %2 pixels").arg(sheet->size.width()).arg(sheet->size.height()));
  // Every seat row has its label block, the back row first; a row's named faces are its ink columns, in the
  // photo's order and near their places in it.
  const std::vector<std::vector<double>> faces = namedCentresByRowFromTheBack();
  const std::vector<std::vector<double>>& columns = sheet->rowNameCentres;
  // Row counts are compared before rows are indexed, and column counts before columns, and placed
  // stops both loops at the first mismatch. A face at 0.25 accepts ink at 0.33, which is 0.08
  // away, but not at 0.38, which is 0.13 away.
  bool placed = columns.size() == faces.size();
  for (std::size_t row = 0; placed && row < columns.size(); ++row) {
    const std::vector<double>& expected = faces[row];
    placed = columns[row].size() == expected.size();
    for (std::size_t i = 0; placed && i < expected.size(); ++i)
      placed = std::abs(columns[row][i] - expected[i]) <= kNameColumnSlack;
  }
  if (!placed)
    return std::unexpected(QStringLiteral("the name sheet's ink columns per row are %1, its faces stand at %2")
                               .arg(joinedShares(columns), joinedShares(faces)));
  return {};
}

// The font size slider's thumb dragged to the right, then a font colour clicked in its picker.
std::expected<void, QString> GprExports::editTheStyle(GprTransparentRosterExportDialog& dialog, QColor& ink) {
  GprTransparentRosterSettingsPanel& panel = *dialog.settingsPanel();
  CustomSlider& size = *panel.slider(GprRosterSlider::fontSize);
  // The slider may lie outside the visible part of the scrolled panel, where the mouse cannot
  // reach it. The still screen afterwards makes sure the thumb's place is final.
  panel.ensureWidgetVisible(&size);
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the font size slider scrolled into view")); !still)
    return std::unexpected(still.error());
  const double sizeBefore = dialog.style().fontSize;
  CustomSliderTrackArea& track = *size.trackArea();
  // The middle of the thumb: its left edge plus half its size, at half the track's height, so the
  // press grabs the thumb and not the track beside it.
  const QPoint thumb(static_cast<int>(track.thumbLeft()) + CustomSliderTrackArea::kThumbSize / 2,
                     CustomSliderTrackArea::kHeight / 2);
  if (auto dragged = dragAsUser(track, thumb, thumb + QPoint(kSliderDragPx, 0), 6); !dragged) return dragged;
  // Only growth is asked for, not a set value, because how much a drag of fixed pixels adds
  // depends on the slider's width and range.
  const auto grown = waitUntil([&] { return dialog.style().fontSize > sizeBefore; }, _safety,
                               QStringLiteral("the font size grown by the slider from %1").arg(sizeBefore));
  if (!grown) return grown;

  panel.ensureWidgetVisible(panel.fontColourSwatch());
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the font colour swatch scrolled into view")); !still)
    return std::unexpected(still.error());
  if (auto pressed = clickAsUserWhenFree(*panel.fontColourSwatch(), _safety); !pressed) return pressed;
  const auto picker = waitUntil([] { return shownWidget<QColorDialog>() != nullptr; }, _safety,
                                QStringLiteral("the font colour's picker"));
  if (!picker) return picker;
  // The colour before the click, kept so that the wait below can tell that a different one was
  // chosen.
  const QColor before = dialog.style().fontColor;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the font colour's picker")); !still)
    return std::unexpected(still.error());
  // The second basic colour clicked in the picker's first well of swatches (six rows of eight).
  QColorDialog& colours = *shownWidget<QColorDialog>();
  QWidget* well = nullptr;
  // Qt's swatch grid is a private class, so it is recognised by its class name. Hidden children
  // are skipped and the first match is kept.
  for (QWidget* child : colours.findChildren<QWidget*>()) {
    if (well == nullptr && child->isVisible() && QByteArray(child->metaObject()->className()).contains("Well")) well = child;
  }
  if (well == nullptr) return std::unexpected(QStringLiteral("the colour picker shows no basic colours"));
  // The middle of the second column and the first row: 1.5 / 8 of the width is 3 / 16, and 0.5 / 6
  // of the height is 1 / 12. A well of 224 × 144 is clicked at (42, 12).
  const QPoint swatch(well->width() * 3 / 16, well->height() / 12);
  if (auto clicked = clickAsUser(*well, swatch); !clicked) return clicked;
  const auto picked = waitUntil([&] { return colours.currentColor().rgb() != before.rgb(); }, _safety,
                                QStringLiteral("a basic colour picked"));
  if (!picked) return picked;
  // Read while the picker is still open, since the picker goes once it is confirmed.
  ink = colours.currentColor();
  QAbstractButton* ok = shownButton(QStringLiteral("确定"));
  if (ok == nullptr) return std::unexpected(QStringLiteral("the colour picker offers no 确定"));
  if (auto confirmed = clickAsUserWhenFree(*ok, _safety); !confirmed) return confirmed;
  // The picker must be gone and the dialog's style must hold the colour; the first alone would not
  // show that the choice was taken. rgb() leaves the alpha out of the comparison.
  return waitUntil([&] { return shownWidget<QColorDialog>() == nullptr && dialog.style().fontColor.rgb() == ink.rgb(); },
                   _safety, QStringLiteral("the font colour %1 taken").arg(ink.name()));
}

// A padding of 150 counts as 120 and one of -5 as 0. The scale and the box positions both use this
// value, so they agree on the margin.
double sheetPadding(const GprTransparentRosterStyle& style) { return std::clamp(style.sheetPadding, 0.0, 120.0); }

// PNG pixels per layout pixel.
double pixelsPerLayoutPixel(const GprTransparentRosterLayout& layout, const GprTransparentRosterStyle& style,
                            QSize pixels) {
  // The sheet's width in layout pixels is the names area plus a margin on both sides, rounded up.
  // A layout 770.4 wide with a padding of 12 gives 795, so a PNG 1590 wide has a scale of 2. The
  // floor of 1 avoids a division by zero.
  return pixels.width() / std::max(1.0, std::ceil(layout.width + 2 * sheetPadding(style)));
}

// The name and row label boxes in the PNG's pixels, the sheet's margin around them.
std::vector<QRect> textBoxesInPixels(const GprTransparentRosterLayout& layout, const GprTransparentRosterStyle& style,
                                     QSize pixels) {
  const double padding = sheetPadding(style);
  const double k = pixelsPerLayoutPixel(layout, style, pixels);
  std::vector<QRect> boxes;
  // The row labels count as well as the names: their ink would otherwise be found outside the
  // listed boxes and reported as stray pixels.
  for (const auto* cells : {&layout.nameCells, &layout.rowLabelCells}) {
    for (const GprTransparentRosterLayoutCell& cell : *cells) {
      // A blank cell draws nothing, and the reader fails on a box without opaque pixels.
      if (cell.text.trimmed().isEmpty()) continue;
      const QRectF shown = cell.rect.translated(padding, padding);
      // The margin is added before scaling: a cell at (10, 5) of 40 × 16 with a padding of 12 and
      // a scale of 2 becomes (44, 34) of 80 × 32. toAlignedRect rounds outwards, so a span from
      // 10.4 to 20.2 covers 10 to 21 and no partly covered pixel is lost.
      boxes.push_back(QRectF(shown.topLeft() * k, shown.size() * k).toAlignedRect());
    }
  }
  return boxes;
}

std::expected<void, QString> GprExports::transparentRoster() {
  const QString saved = QDir(_folder).filePath(QStringLiteral("三年二班透明名单.png"));
  const auto opened = openTransparentRosterDialog();
  if (!opened) return std::unexpected(opened.error());
  GprTransparentRosterExportDialog& dialog = **opened;
  QColor ink;
  if (auto edited = editTheStyle(dialog, ink); !edited) return edited;
  // The edits can set the font loading again, and the size and layout read below should belong to
  // the edited style.
  const auto loaded = waitUntil([&] { return dialog.fontReady() && dialog.confirmButton()->isEnabled(); }, _safety,
                                QStringLiteral("the font ready again after the edits"));
  if (!loaded) return loaded;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the roster dialog after the edits")); !still)
    return std::unexpected(still.error());
  // The size is taken from the label the user sees, so the exported file is held to what the
  // dialog promised. Text in another form is an error.
  const QRegularExpressionMatch shownSize =
      QRegularExpression(QStringLiteral("^(\\d+) × (\\d+) px$")).match(dialog.pixelSizeLabel()->text());
  if (!shownSize.hasMatch())
    return std::unexpected(QStringLiteral("the dialog shows the size %1").arg(dialog.pixelSizeLabel()->text()));
  const QSize pixels(shownSize.captured(1).toInt(), shownSize.captured(2).toInt());
  // Style, layout, readout text and boxes are copied here because confirming closes the dialog,
  // after which the reference must not be used.
  const GprTransparentRosterStyle style = dialog.style();
  const GprTransparentRosterLayout layout = dialog.layout();
  const QString sizeShown = dialog.settingsPanel()->slider(GprRosterSlider::fontSize)->readout()->text();
  const std::vector<QRect> boxes = textBoxesInPixels(layout, style, pixels);
  _shoot(QStringLiteral("gpr_transparent_dialog"), _window);
  if (auto pressed = clickAsUserWhenFree(*dialog.confirmButton(), _safety); !pressed) return pressed;
  if (auto written = saveThroughChooser(saved); !written) return written;
  const auto closed = waitUntil([] { return shownWidget<GprTransparentRosterExportDialog>() == nullptr; }, _safety,
                                QStringLiteral("the transparent roster's dialog closed by the export"));
  if (!closed) return closed;
  // Antialiased edges and, with the shadow on, its blur and offset reach past a glyph's box.
  const double shadowReach = style.shadowEnabled ? style.shadowBlur + std::abs(style.shadowOffsetX) + std::abs(style.shadowOffsetY) : 0;
  // The blur and both offsets are added as absolute values, so one reach serves all four sides
  // whichever way the shadow falls. A blur of 4 with offsets 2 and -3 gives 9 layout pixels; at a
  // scale of 2 that is 18, plus 2 for soft edges makes 20. Without a shadow only the 2 remain.
  const int reach = static_cast<int>(std::ceil(pixelsPerLayoutPixel(layout, style, pixels) * shadowReach)) + 2;
  if (auto read = checkTransparentRoster(saved, pixels, boxes, reach, ink); !read) return read;
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("gpr_transparent_exported")); !still)
    return std::unexpected(still.error());
  _shoot(QStringLiteral("gpr_transparent_exported"), _window);
  // Comes last because it needs a finished export whose style can be shown again.
  return reopenedWithTheStyle(sizeShown, ink);
}

// "导出透明图片" from the export menu, confirmed, and its dialog once its font is loaded.
std::expected<GprTransparentRosterExportDialog*, QString> GprExports::openTransparentRosterDialog() {
  if (auto confirmed = chooseAndConfirm(QStringLiteral("导出透明图片"), QString()); !confirmed)
    return std::unexpected(confirmed.error());
  // The confirm button must be enabled as well as the font ready, since both callers go on to work
  // with the dialog at once.
  const auto ready = waitUntil(
      [] {
        const auto* dialog = shownWidget<GprTransparentRosterExportDialog>();
        return dialog != nullptr && dialog->fontReady() && dialog->confirmButton()->isEnabled();
      },
      _safety, QStringLiteral("the transparent roster's dialog with its font loaded"));
  if (!ready) return std::unexpected(ready.error());
  return shownWidget<GprTransparentRosterExportDialog>();
}

// The dialog opened again shows the style of the last export: the font size's readout and the font colour's
// swatch as they were left; Escape closes it.
std::expected<void, QString> GprExports::reopenedWithTheStyle(const QString& sizeShown, QColor ink) {
  const auto opened = openTransparentRosterDialog();
  if (!opened) return std::unexpected(opened.error());
  GprTransparentRosterSettingsPanel& panel = *(*opened)->settingsPanel();
  CustomSlider& size = *panel.slider(GprRosterSlider::fontSize);
  panel.ensureWidgetVisible(&size);
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the reopened font size slider")); !still)
    return std::unexpected(still.error());
  // The readout's text is compared, not the number behind it, so this checks what the user would
  // see.
  if (size.readout()->text() != sizeShown)
    return std::unexpected(QStringLiteral("the reopened dialog shows the font size %1, not %2").arg(size.readout()->text(), sizeShown));
  QPushButton& swatch = *panel.fontColourSwatch();
  panel.ensureWidgetVisible(&swatch);
  if (const auto still = waitForStillScreen(_window, _safety, QStringLiteral("the reopened font colour swatch")); !still)
    return std::unexpected(still.error());
  // The swatch is judged by its drawn pixels. The middle is worked out from the image's own size,
  // which can exceed the widget's on a scaled display, and it lies away from the border.
  const QImage seen = swatch.grab().toImage();
  const QColor middle = seen.pixelColor(seen.width() / 2, seen.height() / 2);
  const int apart = std::max({std::abs(middle.red() - ink.red()), std::abs(middle.green() - ink.green()),
                              std::abs(middle.blue() - ink.blue())});
  // The largest difference of the three channels may be up to 8, which allows for small shifts in
  // drawing: 200 against 207 passes, 200 against 209 fails.
  if (apart > 8)
    return std::unexpected(
        QStringLiteral("the reopened dialog's font colour swatch shows %1, not %2").arg(middle.name(), ink.name()));
  _shoot(QStringLiteral("gpr_transparent_reopened"), _window);
  // Closed without confirming, so this second visit writes no file and leaves the project page
  // free for whatever follows.
  pressKeyAsUser(_window, Qt::Key_Escape);
  return waitUntil([] { return shownWidget<GprTransparentRosterExportDialog>() == nullptr; }, _safety,
                   QStringLiteral("the reopened dialog closed by Escape"));
}

}  // namespace

std::expected<void, QString> exportGprRosterFiles(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                                  const std::function<void(const QString& name, QWidget& window)>& shoot) {
  GprExports exports(window, folder, safety, shoot);
  // The steps are member pointers called on the same object in this order. A failure returns at
  // once and leaves the later exports undone.
  for (auto step : {&GprExports::workbook, &GprExports::nameSheet, &GprExports::transparentRoster}) {
    if (auto done = (exports.*step)(); !done) return done;
  }
  return {};
}

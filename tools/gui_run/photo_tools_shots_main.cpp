// Runs each photo tool's dialog once on the real engine in a real window: photos chosen, settings clicked and
// the run started with pointer and key events through the window system, then the window as the screen shows
// it written as pt_batch_compress.png, pt_batch_compress_far_shrink.png, pt_batch_compress_to_size.png,
// pt_raw_embedded_jpg.png, pt_image_to_pdf.png, pt_exif_viewer.png,
// pt_watermark_tiled.png, pt_image_split.png and pt_image_split_precise.png into the folder given. Run it in a
// desktop session of its own, e.g.
//   tools/desktop_session/run_in_desktop_session.sh build/bin/vexilo_photo_tools_shots shots/
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <expected>

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_image_tools_api.h"
#include "bridge_client/engine_lib.h"
#include "event_loop_wait.h"
#include "finish_test_process.h"
#include "page/component/common/app_style.h"
#include "page/component/common/app_theme.h"
#include "page/component/common/dialog_route.h"
#include "photo_tools/page/batch_compress_dialog.h"
#include "photo_tools/page/exif_viewer_dialog.h"
#include "photo_tools/page/image_split_tool_dialog.h"
#include "photo_tools/page/image_to_pdf_dialog.h"
#include "photo_tools/page/pt_exif_table_view.h"
#include "photo_tools/page/raw_embedded_jpg_dialog.h"
#include "photo_tools/page/split_canvas.h"
#include "photo_tools/page/split_option_card.h"
#include "photo_tools/page/split_settings_column.h"
#include "photo_tools/page/watermark_tool_dialog.h"
#include "photo_tools/page/wm_tool_settings_panel.h"
#include "photo_tools/service/pt_engine_calls.h"
#include "routes/service_registry.h"
#include "screen_shot.h"
#include "still_screen.h"
#include "shot_doubles.h"
#include "shot_program.h"
#include "support/dng_writer.h"
#include "vexilo_test_paths.h"

namespace {

using namespace std::chrono_literals;

// The path is only put together, not checked: the scikit-image package must have installed its
// sample photos there.
QString debianPhoto(const char* name) {
  return QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/") + QString::fromLatin1(name);
}

// A single-colour photo of 1600 × 1200 pixels. The path comes back so that a call can stand
// directly in a list of picked files.
QString writePhoto(const QString& path, QColor colour) {
  QImage image(1600, 1200, QImage::Format_RGB888);
  image.fill(colour);
  image.save(path, "JPEG", 92);
  return path;
}

// The state the tools share, one after another. Each tool sets the answers its choosers will give,
// opens its dialog over `window`, and reads the outcome from the messages gathered in
// `viewUtil.bars`. Answers and messages stay until a later tool replaces or clears them.
struct Shots {
  QWidget window;
  ServiceRegistry registry;
  ShotBars viewUtil;
  ShotNoTelemetry telemetry;
  // Borrowed: runShots sets it before the first tool, and the engine calls made from it
  // dereference it.
  EngineImageToolsApi* api = nullptr;
  QString folder;
  QString output;
  QStringList pickedFiles;
  std::optional<QString> pickedFolder;
  std::optional<QString> pickedPath;
  QStringList chooserFilters;  // the filter each chooser was opened with, as the system's chooser lists it

  // The pickers hold `this`, so the environment must not be used after these Shots are gone.
  PtToolEnv env() {
    PtToolEnv made;
    made.viewUtil = &viewUtil;
    made.telemetry = &telemetry;
    made.clock = systemAppClock();
    made.pickers.pickFiles = [this](FilePickerTypeGroup types) -> QCoro::Task<QStringList> {
      chooserFilters << filePickerFilter(types);
      // The answer is read when the chooser is asked, not when the environment is made, so a field
      // may still change while a dialog is open. Nothing is awaited, and no system chooser
      // appears.
      QStringList answer = pickedFiles;
      co_return answer;
    };
    made.pickers.pickFolder = [this]() -> QCoro::Task<std::optional<QString>> {
      std::optional<QString> answer = pickedFolder;
      co_return answer;
    };
    // Save and open share `pickedPath`, but a save leaves no entry in `chooserFilters`.
    made.pickers.pickSavePath = [this](QString, FilePickerTypeGroup) -> QCoro::Task<std::optional<QString>> {
      std::optional<QString> answer = pickedPath;
      co_return answer;
    };
    made.pickers.pickOpenFile = [this](FilePickerTypeGroup types) -> QCoro::Task<std::optional<QString>> {
      chooserFilters << filePickerFilter(types);
      std::optional<QString> answer = pickedPath;
      co_return answer;
    };
    // Answers at once without opening anything, so no file manager comes over the window that is
    // to be photographed.
    made.openFolder = [](QString) -> QCoro::Task<> { co_return; };
    return made;
  }

  // Waits for `done`, writes the shot, closes the dialog with Escape and waits for it to go.
  bool shoot(const char* name, const std::function<bool()>& done, QCoro::Task<> opened,
             const std::function<bool()>& shownRight = {}) {
    // On a timeout the dialog is left open; the caller's false then ends the whole run, so no
    // later tool meets it.
    const auto waited = waitUntil(done, 120s, QString::fromLatin1(name));
    if (!waited) {
      std::fprintf(stderr, "%s: %s\n", name, qPrintable(waited.error()));
      return false;
    }
    // Only the first message is judged, and it must begin with or equal one of the four wordings
    // of success. Having no message also passes, for a tool that reports nothing. A tool that
    // forgets to clear `bars` has an earlier tool's message judged here.
    if (!viewUtil.bars.isEmpty() && !viewUtil.bars.front().startsWith(QStringLiteral("完成：成功")) &&
        viewUtil.bars.front() != QStringLiteral("导出完成") &&
        !viewUtil.bars.front().startsWith(QStringLiteral("成功导出")) &&
        !viewUtil.bars.front().startsWith(QStringLiteral("已导出 "))) {
      std::fprintf(stderr, "%s: the run reported %s\n", name, qPrintable(viewUtil.bars.front()));
      return false;
    }
    // This check may scroll or otherwise change the dialog, so it comes before the wait for a
    // still screen and the picture shows its result settled.
    if (shownRight && !shownRight()) return false;
    if (const auto still = waitForStillScreen(window, 60s, QStringLiteral("the finished tool")); !still) {
      std::fprintf(stderr, "%s\n", qPrintable(still.error()));
      return false;
    }
    // The picture is taken before Escape. A failed save is remembered rather than returned at
    // once, so that the dialog is closed in either case.
    const bool saved = screenShotOf(window).save(QDir(output).filePath(QString::fromLatin1(name) + ".png"));
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    // The task that opened the dialog ends when the dialog does, so running it to its end is how
    // the closing is noticed. The next tool looks its dialog up by type under the same window and
    // needs this one gone.
    const auto closed = runTaskToEnd([&]() -> QCoro::Task<> { co_await std::move(opened); }, 30s, "closing");
    return saved && closed.has_value();
  }
};

// Opens the compression dialog, adds `photos` through its box, types the digits `typed` into `field` (the mode's
// button pressed first when given), picks `out` and presses 开始压缩.
BatchCompressDialog* startCompressing(Shots& shots, const QStringList& photos, const QString& out,
                                      QPushButton* (BatchCompressDialog::*mode)() const,
                                      QLineEdit* (BatchCompressDialog::*field)() const, const char* typed,
                                      std::optional<QCoro::Task<>>& opened) {
  // Old messages would satisfy the caller's wait before this run has finished, so they go first.
  // The picker answers must be in place before the buttons that ask for them are clicked.
  shots.viewUtil.bars.clear();
  shots.pickedFiles = photos;
  shots.pickedFolder = out;
  // The task is put into the caller's optional because the dialog outlives this function; the
  // caller later moves it into shoot.
  opened.emplace(showBatchCompressDialog(&shots.window, shots.registry, shots.env(), ptCompressCall(*shots.api)));
  // A round of events lets the new dialog be laid out, so that the clicks land on its widgets. The
  // later rounds do the same after each change.
  QCoreApplication::processEvents();
  auto* dialog = shots.window.findChild<BatchCompressDialog*>();
  shotClick(dialog->addBox());
  QCoreApplication::processEvents();
  // Null keeps the mode the dialog opens in. Otherwise the mode is switched before its field is
  // clicked.
  if (mode != nullptr) shotClick((dialog->*mode)());
  QCoreApplication::processEvents();
  shotClick((dialog->*field)());
  // The keys go to the window, which passes them to the widget with the focus; the click on the
  // field before has put it there.
  for (const char* digit = typed; *digit != 0; ++digit) QTest::keyClick(shots.window.windowHandle(), *digit);
  shotClick(dialog->folderRow().pick);
  QCoreApplication::processEvents();
  // Returns without waiting for the run, so the caller can meet a question first or wait for the
  // result.
  shotClick(dialog->startButton());
  return dialog;
}

// The results go into the folder that also holds the two source photos, so the wait looks for a
// message and does not count files.
bool batchCompress(Shots& shots) {
  std::optional<QCoro::Task<>> opened;
  startCompressing(shots,
                   {writePhoto(shots.folder + "/wedding_01.jpg", QColor(200, 120, 90)),
                    writePhoto(shots.folder + "/wedding_02.jpg", QColor(90, 140, 200))},
                   shots.folder, nullptr, &BatchCompressDialog::longEdgeField, "800", opened);
  return shots.shoot("pt_batch_compress", [&] { return !shots.viewUtil.bars.isEmpty(); }, std::move(*opened));
}

// The visible button of the question over the window that reads `text`, once it shows.
QPushButton* questionButton(const QString& text) {
  QPushButton* found = nullptr;
  // The widgets are listed anew at each poll, since the question is built only after the press.
  // The wait's own result is dropped: running out of the 30 seconds shows as null, which callers
  // must test.
  waitUntil([&] {
    for (QWidget* widget : QApplication::allWidgets()) {
      auto* button = qobject_cast<QPushButton*>(widget);
      if (button && button->isVisible() && button->text() == text) found = button;
    }
    return found != nullptr;
  }, 30s, text);
  return found;
}

// To 100 KB a real PNG of 791 KB keeps about a third of each side: the photographer is asked first, with the
// photo named. "返回修改" writes nothing; "仍然压缩" runs both photos.
bool batchCompressToASize(Shots& shots) {
  const QString astronaut = shots.folder + "/astronaut.png";
  QFile::copy(debianPhoto("astronaut.png"), astronaut);
  // The results get a folder of their own, so that counting its files counts results and not the
  // sources beside it.
  const QString out = shots.folder + "/to_size";
  QDir().mkpath(out);
  std::optional<QCoro::Task<>> opened;
  BatchCompressDialog* dialog =
      startCompressing(shots, {astronaut, writePhoto(shots.folder + "/wedding_03.jpg", QColor(120, 160, 90))}, out,
                       &BatchCompressDialog::fileSizeModeButton, &BatchCompressDialog::targetSizeField, "100", opened);
  // The button doubles as the sign that the question is up, and its window is where the question's
  // text is then looked for.
  QPushButton* back = questionButton(QStringLiteral("返回修改"));
  if (back == nullptr) {
    std::fprintf(stderr, "compress to a size: no question before shrinking astronaut.png far\n");
    return false;
  }
  // The wanted text carries the photo's name and its size of 512×512, so a label that only lists
  // the file does not match. With no match the text is empty, which fails below.
  const QString asked = [&] {
    for (QLabel* label : back->window()->findChildren<QLabel*>())
      if (label->isVisible() && label->text().contains(QStringLiteral("astronaut.png 512×512 → 约"))) return label->text();
    return QString();
  }();
  // Only the PNG is to be shrunk far, so the generated JPEG must not turn up in the same text.
  if (asked.isEmpty() || asked.contains(QStringLiteral("wedding_03"))) {
    std::fprintf(stderr, "compress to a size: the question does not name astronaut.png alone\n");
    return false;
  }
  if (const auto still = waitForStillScreen(shots.window, 60s, QStringLiteral("the question")); !still) return false;
  screenShotOf(shots.window).save(QDir(shots.output).filePath(QStringLiteral("pt_batch_compress_far_shrink.png")));
  shotClick(back);
  QCoreApplication::processEvents();
  // Going back must leave both traces of a run absent: no file in the folder and no message.
  if (!QDir(out).entryList(QDir::Files).isEmpty() || !shots.viewUtil.bars.isEmpty()) {
    std::fprintf(stderr, "compress to a size: something ran after 返回修改\n");
    return false;
  }
  // The dialog is still open with its photos, folder and target size, so pressing start again is
  // enough to bring the same question back.
  shotClick(dialog->startButton());
  QPushButton* goOn = questionButton(QStringLiteral("仍然压缩"));
  if (goOn == nullptr) return false;
  shotClick(goOn);
  // Two files alone could be there before the run has reported, and a message alone would not
  // prove that both photos were written, so both are awaited.
  return shots.shoot("pt_batch_compress_to_size",
                     [&] { return !shots.viewUtil.bars.isEmpty() && QDir(out).entryList(QDir::Files).size() == 2; },
                     std::move(*opened));
}

bool rawEmbeddedJpg(Shots& shots) {
  shots.viewUtil.bars.clear();
  const QString raw = shots.folder + "/raw";
  QDir().mkpath(raw);
  // Writes DSC_1.DNG to DSC_3.DNG with the test writer's default settings, into a folder that
  // holds nothing else.
  for (int i = 1; i <= 3; ++i) engine::testing::write_dng((raw + QStringLiteral("/DSC_%1.DNG").arg(i)).toStdString(), {});
  // The one folder chosen in this tool is the source of the raw files; no target folder is picked.
  shots.pickedFolder = raw;
  auto opened = showRawEmbeddedJpgDialog(&shots.window, shots.registry, shots.env(), ptRawExtractCall(*shots.api));
  QCoreApplication::processEvents();
  auto* dialog = shots.window.findChild<RawEmbeddedJpgDialog*>();
  shotClick(dialog->rawRow().pick);
  QCoreApplication::processEvents();
  shotClick(dialog->startButton());
  // A message is all that is awaited, and shoot then rejects one that does not tell of success.
  // The extracted files are not counted.
  return shots.shoot("pt_raw_embedded_jpg", [&] { return !shots.viewUtil.bars.isEmpty(); }, std::move(opened));
}

bool imageToPdf(Shots& shots) {
  shots.viewUtil.bars.clear();
  // The name is given without an ending, and the file is awaited with ".pdf" added, so the export
  // has to add it. `pickedFiles` is not set here: the add box receives astronaut.png and
  // wedding_03.jpg, left by the compression to a size, which must therefore run earlier.
  shots.pickedPath = shots.folder + "/王府 婚礼相册";
  const QString pdf = *shots.pickedPath + ".pdf";
  auto opened = showImageToPdfDialog(&shots.window, shots.registry, shots.env(), ptPdfExportCall(*shots.api));
  QCoreApplication::processEvents();
  auto* dialog = shots.window.findChild<ImageToPdfDialog*>();
  shotClick(dialog->addBox());
  QCoreApplication::processEvents();
  shotClick(dialog->exportButton());
  if (!shots.shoot("pt_image_to_pdf", [&] { return !shots.viewUtil.bars.isEmpty() && QFileInfo::exists(pdf); },
                   std::move(opened)))
    return false;
  // A reader's title bar shows the name the file was saved as.
  QProcess info;
  info.start("/usr/bin/pdfinfo", {pdf});
  // If pdfinfo cannot start or prints nothing, the text is empty and the match below fails, so no
  // separate test is needed.
  info.waitForFinished(30000);
  const QString printed = QString::fromUtf8(info.readAllStandardOutput());
  // Multiline mode lets ^ and $ match at each printed line, and " +" takes the padding after the
  // colon. The title must be the whole rest of the line, so one ending in ".pdf" would not match.
  if (!printed.contains(QRegularExpression(QStringLiteral("^Title: +王府 婚礼相册$"), QRegularExpression::MultilineOption))) {
    std::fprintf(stderr, "image to pdf: pdfinfo reads %s\n", qPrintable(printed));
    return false;
  }
  return true;
}

// The shown row of `key` scrolled into view: its three cell texts, or a failure naming what is missing.
std::expected<QStringList, QString> shownExifRow(PtExifTableView& table, const QString& key) {
  // Rows are found by the text of column 0, the tag's name, and the first that equals `key` is
  // used.
  QAbstractItemModel* model = table.model();
  for (int row = 0; row < model->rowCount(); ++row) {
    if (model->index(row, 0).data().toString() != key) continue;
    // Cell widgets are asked for only after the row has been scrolled to and events have run; a
    // cell that then has no visible widget counts as a failure.
    table.scrollTo(model->index(row, 0));
    QCoreApplication::processEvents();
    QStringList texts;
    for (int column = 0; column < 3; ++column) {
      QLineEdit* cell = table.cellText(row, column);
      if (cell == nullptr || !cell->isVisible()) return std::unexpected(key + QStringLiteral(" shows no cell text"));
      // The tag and its description whole within their cells, as the screen draws them.
      const int room = cell->contentsRect().width() - cell->textMargins().left() - cell->textMargins().right() - 4;
      // Only the first two columns must fit, while a value may run past its cell. With a contents
      // width of 120 and no text margins the room is 116, so a text 117 wide is reported as
      // clipped.
      if (column < 2 && cell->fontMetrics().horizontalAdvance(cell->text()) > room)
        return std::unexpected(QStringLiteral("%1 is clipped in its %2 px cell").arg(cell->text()).arg(room));
      texts << cell->text();
    }
    return texts;
  }
  return std::unexpected(key + QStringLiteral(" is not listed"));
}

// A camera photo's lens, times, unit and a long tag name as the viewer shows them.
bool exifRowsReadAsAPhotographerReadsThem(ExifViewerDialog& dialog) {
  const struct {
    const char* key;
    QString description;
    QString value;
  } expected[] = {
      {"EXIF LensSpecification", QStringLiteral("镜头规格（焦距与光圈范围）"), QStringLiteral("18-55 mm f/3.5-5.6")},
      {"EXIF DateTimeOriginal", QStringLiteral("拍摄时间（原始）"), QStringLiteral("2024-05-01 12:00:00")},
      {"Image ResolutionUnit", QStringLiteral("分辨率单位"), QStringLiteral("英寸")},
      {"Interoperability InteroperabilityIndex", QStringLiteral("互操作性标识"), QStringLiteral("R98")},
  };
  // The table is checked against what exifViewer writes into the photo: the lens "18 55 3.5 5.6"
  // has to read as a range with units, the date's colons as dashes, and the unit 2 as 英寸.
  for (const auto& row : expected) {
    const auto shown = shownExifRow(*dialog.table(), QString::fromLatin1(row.key));
    if (!shown) {
      std::fprintf(stderr, "exif viewer: %s\n", qPrintable(shown.error()));
      return false;
    }
    // Entry 0 is the key the row was found by, so only the description and the value are left to
    // compare. The first row that differs ends the check, printed whole.
    if (shown->value(1) != row.description || shown->value(2) != row.value) {
      std::fprintf(stderr, "exif viewer: %s reads %s\n", row.key, qPrintable(shown->join(QStringLiteral(" | "))));
      return false;
    }
  }
  // Each lookup scrolled the table to its row; going back to the top makes the picture show the
  // list from its start.
  dialog.table()->scrollToTop();
  return true;
}

bool exifViewer(Shots& shots) {
  const QString photo = shots.folder + "/DSC_0412.jpg";
  const QString script = QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR")) + "/tools/fixtures/make_exif_jpeg.py";
  // The script's result is not looked at: if it wrote no photo, exiftool has no file to edit and
  // ends with an error, which is caught below.
  QProcess::execute("/usr/bin/python3", {script, photo});
  // What a camera writes beside: its lens, its shutter time, the print unit and the interoperability index.
  const int tagged = QProcess::execute("/usr/bin/exiftool",
                                       {"-q", "-overwrite_original", "-LensInfo=18 55 3.5 5.6",
                                        "-DateTimeOriginal=2024:05:01 12:00:00", "-ResolutionUnit#=2",
                                        "-InteropIndex=R98", photo});
  // QProcess::execute gives a negative number when the program cannot start or crashes, so the
  // test against 0 covers those cases too.
  if (tagged != 0) {
    std::fprintf(stderr, "exif viewer: exiftool ended with %d\n", tagged);
    return false;
  }
  shots.pickedPath = photo;
  auto opened = showExifViewerDialog(&shots.window, shots.viewUtil, shots.env().pickers);
  QCoreApplication::processEvents();
  auto* dialog = shots.window.findChild<ExifViewerDialog*>();
  shotClick(dialog->addBox());
  // Not loading also holds before the photo is read, so entries and built rows are asked for as
  // well. The viewer is not expected to report anything, and `bars` is not cleared: a message of
  // the PDF export may still stand there, which shoot has already accepted once.
  return shots.shoot("pt_exif_viewer",
                     [&] { return !dialog->loading() && !dialog->entries().empty() && dialog->table()->builtRows() > 0; },
                     std::move(opened), [&] { return exifRowsReadAsAPhotographerReadsThem(*dialog); });
}

bool watermark(Shots& shots) {
  shots.viewUtil.bars.clear();
  const QString astronaut = shots.folder + "/astronaut.png";
  // QFile::copy does not overwrite: when the compression to a size has already put astronaut.png
  // here, that file stays and is used.
  QFile::copy(debianPhoto("astronaut.png"), astronaut);
  shots.pickedFiles = {astronaut, writePhoto(shots.folder + "/portrait_02.jpg", QColor(150, 110, 140))};
  // A folder of its own keeps the watermarked copies, which are awaited under the same names,
  // apart from their sources.
  const QString out = shots.folder + "/watermarked";
  QDir().mkpath(out);
  shots.pickedFolder = out;
  WatermarkToolDeps deps;
  deps.exportImage = ptWatermarkExportCall(*shots.api);
  deps.imageDimensions = ptImageDimensionsCall(*shots.api);
  // Temporary files are kept inside the run's folder instead of the system's, and the folder is
  // created before the dialog can need it.
  deps.systemTempFolder = shots.folder + "/tmp";
  QDir().mkpath(deps.systemTempFolder);
  auto opened = showWatermarkToolDialog(&shots.window, shots.registry, shots.env(), std::move(deps));
  QCoreApplication::processEvents();
  auto* dialog = shots.window.findChild<WatermarkToolDialog*>();
  shotClick(dialog->addBox());
  QCoreApplication::processEvents();
  PtWmSettingsPanel* panel = dialog->settingsPanel();
  // The click gives the box the focus, and the typing below goes to whichever widget has it.
  shotClick(panel->textField());
  // More than the ten characters a photo is written with: the box stops where the export does.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("STUDIO MOLAN 2026"));
  // Ten characters are S, T, U, D, I, O, the space, M, O and L; the rest of the 17 typed must have
  // been refused.
  if (panel->textField()->text() != QStringLiteral("STUDIO MOL")) {
    std::fprintf(stderr, "watermark: the box holds %s\n", qPrintable(panel->textField()->text()));
    return false;
  }
  // Items count from 0, so this is the second layout.
  shotClick(panel->layoutItem(1));
  shotClick(panel->folderRow().pick);
  QCoreApplication::processEvents();
  shotClick(panel->exportButton());
  // Both files are awaited by name besides the message, so a run that reports success but leaves
  // out a photo times out.
  return shots.shoot("pt_watermark_tiled",
                     [&] {
                       return !shots.viewUtil.bars.isEmpty() && QFileInfo::exists(out + "/astronaut.png") &&
                              QFileInfo::exists(out + "/portrait_02.jpg");
                     },
                     std::move(opened));
}

// Opens the split dialog, picks shots.pickedPath and waits until it is shown; pieces go to `out`. Null when
// the photo does not show.
ImageSplitToolDialog* openSplitOn(Shots& shots, const QString& out, std::optional<QCoro::Task<>>& opened) {
  QDir().mkpath(out);
  shots.pickedFolder = out;
  // The task goes into the caller's optional even when null is returned later, so the caller holds
  // it in both cases.
  opened.emplace(showImageSplitToolDialog(&shots.window, shots.env()));
  QCoreApplication::processEvents();
  auto* dialog = shots.window.findChild<ImageSplitToolDialog*>();
  shotClick(dialog->pickBox());
  // A transform exists once the photo has been placed on the canvas; the guides that callers drag
  // lie over that placement.
  if (!waitUntil([&] { return dialog->lastTransform().has_value(); }, 60s, QStringLiteral("split photo shown")))
    return nullptr;
  return dialog;
}

// Drags the first column line's handle by dx pixels across in six moves; false when it shows no handle.
bool dragFirstColumnGuide(QWidget& window, ImageSplitToolDialog& dialog, int dx) {
  // Handles of row lines are skipped; among the column lines index 0 is the first.
  QWidget* grip = nullptr;
  for (PtSplitGuideHandle* handle : dialog.canvas()->core()->handles())
    if (handle->verticalLine() && handle->index() == 0) grip = handle;
  if (grip == nullptr) return false;
  QWindow* screen = window.windowHandle();
  // The events are sent to the window and not to the handle, so the handle's centre is turned into
  // window coordinates.
  const QPoint from = grip->mapTo(&window, grip->rect().center());
  QTest::mouseMove(screen, from);
  QTest::mousePress(screen, Qt::LeftButton, {}, from);
  // Multiplying before dividing keeps the steps even: -60 gives -10, -20 and so on to -60. The
  // last move reaches the point where the button is let go, so the release adds no jump.
  for (int step = 1; step <= 6; ++step) QTest::mouseMove(screen, from + QPoint(dx * step / 6, 0));
  QTest::mouseRelease(screen, Qt::LeftButton, {}, from + QPoint(dx, 0));
  return true;
}

// A gradient photo split into a 2 × 3 grid whose first column line is dragged to the left, then exported.
bool imageSplit(Shots& shots) {
  shots.viewUtil.bars.clear();
  QImage gradient(2400, 1600, QImage::Format_RGB888);
  // Red rises from 0 to 254 across and blue from 0 to 254 down, with green fixed at 90, so the
  // pieces differ from each other and a swapped one would be seen.
  for (int y = 0; y < gradient.height(); ++y)
    for (int x = 0; x < gradient.width(); ++x) gradient.setPixel(x, y, qRgb(x * 255 / 2400, 90, y * 255 / 1600));
  shots.pickedPath = shots.folder + "/landscape.jpg";
  gradient.save(*shots.pickedPath, "JPEG", 92);
  const QString out = shots.folder + "/split";
  std::optional<QCoro::Task<>> opened;
  ImageSplitToolDialog* dialog = openSplitOn(shots, out, opened);
  if (dialog == nullptr) return false;
  PtSplitSettingsColumn* column = dialog->settingsColumn();
  shotClick(column->tab(PtSplitAxisMode::Grid));
  // Cards count from 0. The round of events after the click lets the grid's handles appear before
  // one is dragged.
  shotClick(column->gridCard(1));
  QCoreApplication::processEvents();
  if (!dragFirstColumnGuide(shots.window, *dialog, -60)) return false;
  shotClick(column->exportButton());
  // A grid of 2 × 3 makes six pieces, and moving a line does not change their number. The folder
  // is used by this tool alone, so its files can be counted.
  return shots.shoot("pt_image_split",
                     [&] { return !shots.viewUtil.bars.isEmpty() && QDir(out).entryList(QDir::Files).size() == 6; },
                     std::move(*opened));
}

// A real photo cut into pieces of 200 pixels whose first guide is then dragged by hand, and exported.
bool imageSplitPrecise(Shots& shots) {
  shots.viewUtil.bars.clear();
  shots.pickedPath = shots.folder + "/coffee.png";
  QFile::copy(debianPhoto("coffee.png"), *shots.pickedPath);
  const QString out = shots.folder + "/split_precise";
  std::optional<QCoro::Task<>> opened;
  ImageSplitToolDialog* dialog = openSplitOn(shots, out, opened);
  if (dialog == nullptr) return false;
  PtSplitSettingsColumn* column = dialog->settingsColumn();
  QRadioButton* precise = column->preciseRadio();
  // The click lands 8 pixels in from the left at half height, on the round mark. A QRadioButton
  // takes clicks only over its mark and text, so the centre of a wide one could miss.
  const QPoint mark = precise->mapTo(&shots.window, QPoint(8, precise->height() / 2));
  QTest::mouseClick(shots.window.windowHandle(), Qt::LeftButton, {}, mark);
  shotClick(column->preciseEntry());
  // The value goes to the focused entry, and the guides it sets must be laid out before the first
  // of them is taken hold of.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("200"));
  QCoreApplication::processEvents();
  if (!dragFirstColumnGuide(shots.window, *dialog, 60)) return false;
  QCoreApplication::processEvents();
  // The note is looked for after the drag and before the export: it tells the user that the pieces
  // no longer follow the typed size.
  if (!column->preciseMovedNote()->isVisible()) {
    std::fprintf(stderr, "image split: no word that the guides were dragged\n");
    return false;
  }
  shotClick(column->exportButton());
  // Dragging a guide changes the widths of the pieces beside it and not their number, so three
  // files are still awaited.
  return shots.shoot("pt_image_split_precise",
                     [&] { return !shots.viewUtil.bars.isEmpty() && QDir(out).entryList(QDir::Files).size() == 3; },
                     std::move(*opened));
}

int runShots(int argc, char** argv) {
  QApplication app(argc, argv);
  // Theme and style sheet are set before any widget is made, so the dialogs are photographed in
  // the app's own look.
  applyAppTheme(app);
  app.setStyleSheet(appStyleSheet());
  const auto program = startShotProgram(argc, argv, QStringLiteral("vexilo_photo_tools_shots"));
  if (!program) {
    std::fprintf(stderr, "vexilo_photo_tools_shots: %s\n", qPrintable(program.error()));
    return 1;
  }
  // The engine library is set up before a client is asked for.
  initEngineLib();
  // Declared before `shots`, which borrows it, so it is destroyed after them.
  EngineImageToolsApi api(engineClient());
  Shots shots;
  shots.api = &api;
  shots.folder = program->folder->path();
  shots.output = program->output;
  shots.window.resize(1400, 900);
  // The name confines the background rule to this window; a rule without it would reach the
  // dialogs inside as well.
  shots.window.setObjectName(QStringLiteral("ptShotWindow"));
  shots.window.setStyleSheet(QStringLiteral("#ptShotWindow { background: #101012; }"));
  shots.window.show();
  shots.window.activateWindow();
  // Typed keys reach a focused widget only in an active window, and an unexposed one has nothing
  // on the screen to photograph, so both are required before the first tool.
  if (!QTest::qWaitForWindowExposed(&shots.window) || !QTest::qWaitForWindowActive(&shots.window)) return 1;
  // The chain stops at the first tool that fails. The order matters too, since the PDF export uses
  // the photos picked for the compression to a size.
  const bool ok =
      batchCompress(shots) && batchCompressToASize(shots) && rawEmbeddedJpg(shots) && imageToPdf(shots) && exifViewer(shots) && watermark(shots) &&
                  imageSplit(shots) && imageSplitPrecise(shots);
  // Every chooser a photo was picked with named its photos in Chinese.
  for (const QString& filter : shots.chooserFilters) {
    // The check covers the choosers for several files and for one file to open, and runs even
    // after a tool has failed. "图片 (" and "PNG (" are the two openings accepted.
    if (filter.startsWith(QStringLiteral("图片 (")) || filter.startsWith(QStringLiteral("PNG ("))) continue;
    std::fprintf(stderr, "a chooser was opened with the filter %s\n", qPrintable(filter));
    return 1;
  }
  // An empty list fails as well, since the loop above would then have checked nothing.
  return ok && !shots.chooserFilters.isEmpty() ? 0 : 1;
}

}  // namespace

// Ends as the test programs do: the application gone, then the leak check.
int main(int argc, char** argv) { vexilo::finish_test_process(runShots(argc, argv)); }

// Runs the jigsaw dialog on the real engine in a real window: four photos (one of them Debian-shipped) chosen
// through the empty view, then a vertical and a horizontal long image, a built-in grid, an SVG template from the
// cloud stand-in and an imported PSD template, each exported with pointer events through the window system and
// its file opened by Pillow at the size the dialog's indicator showed and in the format its name asks for (the SVG
// one also sampled in its windows). The window as the screen shows each preview is written as
// jigsaw_long_vertical.png, jigsaw_long_horizontal.png, jigsaw_grid.png, jigsaw_svg.png, jigsaw_psd_empty.png
// (the PSD tab before its import) and jigsaw_psd.png into the folder given. Run it in a desktop session of its
// own, e.g.
//   tools/desktop_session/run_in_desktop_session.sh build/bin/vexilo_jigsaw_shots shots/
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <cstdio>

#include "bridge_client/engine_lib.h"
#include "data/app_storage.h"
#include "event_loop_wait.h"
#include "finish_test_process.h"
#include "jigsaw/controller/jigsaw_system_deps.h"
#include "jigsaw/page/jigsaw_middle_panel.h"
#include "jigsaw/page/jigsaw_psd_template_panel.h"
#include "jigsaw/page/jigsaw_right_panel.h"
#include "jigsaw/page/jigsaw_tool_dialog.h"
#include "jigsaw/page/jigsaw_work_area.h"
#include "page/component/common/app_style.h"
#include "page/component/common/app_theme.h"
#include "psd_template/psd_test_writer.h"
#include "jigsaw/page/jigsaw_template_selector.h"
#include "screen_shot.h"
#include "still_screen.h"
#include "service/api/cloud_session.h"
#include "shot_doubles.h"
#include "shot_program.h"
#include "stand_in_process.h"
#include "utils/app_clock.h"
#include "vexilo_test_paths.h"

namespace {

using namespace std::chrono_literals;

QString writePhoto(const QString& path, QColor colour, QSize size) {
  QImage image(size, QImage::Format_RGB888);
  image.fill(colour);
  image.save(path, "JPEG", 92);
  return path;
}

// A Debian-shipped photo at an odd size, so that the strip's lengths have fractions before rounding.
QString writeRealPhoto(const QString& path, QSize size) {
  QImage(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/chelsea.png"))
      .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .save(path, "JPEG", 92);
  return path;
}

// A 900 × 600 template with two "照片" placeholders, a circle and a rectangle, on grey.
QString writePsd(const QString& path) {
  using namespace engine::testing;
  TestPsd psd;
  psd.width = 900;
  psd.height = 600;
  psd.layers.push_back(circle_layer("照片1", TestRect{100, 100, 400, 400}, 250, 250, 150, 0, 0, 255));
  psd.layers.push_back(solid_layer("照片2", TestRect{100, 500, 500, 800}, 0, 255, 0));
  psd.layers.push_back(solid_layer("background", TestRect{0, 0, 600, 900}, 128, 128, 128));
  psd.merged_rgba = solid_rgba(900, 600, 128, 128, 128);
  const Bytes bytes = write_psd(psd);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  return path;
}

// "FORMAT W H" as Pillow reads the file.
QString pillowSays(const QString& path) {
  QProcess python;
  python.start("/usr/bin/python3",
               {"-c", "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nprint(im.format, *im.size)", path});
  python.waitForFinished(60000);
  return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// The stand-in's template of two windows: a rectangle at the left, a circle at the right, on #f3ece4.
constexpr char kSvgTemplateId[] = "svg_1";

// "r,g,b" of each point given as fractions of the image's size, as Pillow reads the file.
QStringList pillowPixels(const QString& path, const QList<QPointF>& fractions) {
  QStringList arguments{path};
  for (const QPointF& f : fractions) arguments << QStringLiteral("%1,%2").arg(f.x()).arg(f.y());
  QProcess python;
  python.start("/usr/bin/python3",
               QStringList{"-c", "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
                                 "for a in sys.argv[2:]:\n    fx, fy = map(float, a.split(','))\n"
                                 "    print(','.join(map(str, im.getpixel((int(fx * im.size[0]), int(fy * im.size[1]))))))"} +
                   arguments);
  python.waitForFinished(60000);
  return QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(u'\n');
}

bool near(const QString& rgb, QColor colour) {
  const QStringList parts = rgb.split(u',');
  return parts.size() == 3 && std::abs(parts[0].toInt() - colour.red()) <= 12 &&
         std::abs(parts[1].toInt() - colour.green()) <= 12 && std::abs(parts[2].toInt() - colour.blue()) <= 12;
}

// The first photo fills the left window, the second the circle, and the template's own colour lies between them.
bool svgSlotsHoldThePhotos(const QString& path) {
  const QStringList seen = pillowPixels(path, {{320.0 / 1200, 0.5}, {900.0 / 1200, 0.5}, {610.0 / 1200, 30.0 / 800}});
  const bool ok = seen.size() == 3 && near(seen[0], QColor(200, 120, 90)) && near(seen[1], QColor(90, 140, 200)) &&
                  near(seen[2], QColor(0xf3, 0xec, 0xe4));
  if (!ok) std::fprintf(stderr, "jigsaw_svg: Pillow reads %s at the left window, the circle and between\n", qPrintable(seen.join(" | ")));
  return ok;
}

struct Shots {
  QWidget window;
  ShotBars viewUtil;
  ShotNoTelemetry telemetry;
  QString folder;
  QString output;
  QString cloud;  // the stand-in's address
  QStringList pickedFiles;
  std::optional<QString> savePath;
  std::optional<QString> pickedPsd;
  QStringList revealed;

  JigsawToolDeps toolDeps() {
    JigsawToolDeps deps;
    withJigsawEngineCalls(deps);
    withJigsawCloudCalls(deps, std::make_shared<AnonymousCloudSession>());  // the stand-in's list and files
    deps.pickSavePath = [this](QString) -> QCoro::Task<std::optional<QString>> {
      std::optional<QString> answer = savePath;
      co_return answer;
    };
    deps.decodeFullImage = decodeJigsawPhoto;
    deps.psdStore.templateFolder = [this]() -> QCoro::Task<QString> {
      const QString psdFolder = folder + "/vexilo_ai/jigsaw/psd";
      QDir().mkpath(psdFolder);
      co_return psdFolder;
    };
    deps.psdStore.pickPsdFile = [this]() -> QCoro::Task<std::optional<QString>> {
      std::optional<QString> answer = pickedPsd;
      co_return answer;
    };
    deps.viewUtil = &viewUtil;
    deps.telemetry = &telemetry;
    deps.clock = systemAppClock();
    return deps;
  }
  JigsawDialogDeps dialogDeps() {
    JigsawDialogDeps deps;
    deps.pickers.pickFiles = [this](FilePickerTypeGroup) -> QCoro::Task<QStringList> {
      QStringList answer = pickedFiles;
      co_return answer;
    };
    deps.revealFile = [this](QString path) -> QCoro::Task<bool> {
      revealed.append(path);
      co_return true;
    };
    return deps;
  }

  // Exports through the button, waits for "导出成功", checks the file with Pillow and shoots the window.
  bool exportAndShoot(JigsawToolDialog* dialog, const char* name, const QString& file, const QString& format) {
    viewUtil.bars.clear();
    savePath = folder + "/" + file;
    // The preview stores the real size after its frame, once the engine has read every photo's size.
    const JigsawToolState& state = dialog->controller().state();
    QLabel* sizeText = dialog->workArea()->middlePanel()->sizeText();
    if (!waitUntil([&] { return state.jigsawWidth > 0 && sizeText->text() != QStringLiteral("--*--"); }, 60s, name))
      return false;
    if (const auto still = waitForStillScreen(window, 60s, QStringLiteral("the jigsaw preview")); !still) {
      std::fprintf(stderr, "%s\n", qPrintable(still.error()));
      return false;
    }
    // The size as the indicator shows it, "W*H".
    const QString expected = QStringLiteral("%1 %2").arg(format, sizeText->text().replace(u'*', u' '));
    const bool shot = screenShotOf(window).save(QDir(output).filePath(QString::fromLatin1(name) + ".png"));
    shotClick(dialog->rightPanel()->exportButton());
    const auto waited = waitUntil([&] { return viewUtil.bars.contains(QStringLiteral("导出成功")); }, 180s, name);
    if (!waited) {
      std::fprintf(stderr, "%s: %s %s\n", name, qPrintable(waited.error()), qPrintable(viewUtil.bars.join(" | ")));
      return false;
    }
    const QString seen = pillowSays(*savePath);
    if (seen != expected) {
      std::fprintf(stderr, "%s: Pillow reads %s, the dialog showed %s\n", name, qPrintable(seen), qPrintable(expected));
      return false;
    }
    std::printf("%s: %s\n", name, qPrintable(seen));
    return shot && revealed.contains(*savePath);
  }
};

// The stand-in's two-window template, chosen by its button in the template list once its art has come.
bool chooseSvgTemplate(JigsawToolDialog* dialog, const QString& artUrl) {
  QWidget* button = nullptr;
  JigsawTemplateSelector* selector = nullptr;
  const auto shown = waitUntil([&] {
    selector = dialog->findChild<JigsawTemplateSelector*>();
    button = selector ? selector->findChild<QWidget*>(QString::fromLatin1(kSvgTemplateId)) : nullptr;
    return button && button->isVisible() && selector->svgArt(artUrl).has_value();
  }, 60s, "the SVG template's button");
  if (!shown) {
    QStringList buttons;
    if (selector) {
      for (const QWidget* child : selector->findChildren<QWidget*>()) {
        if (!child->toolTip().isEmpty()) buttons << child->objectName();
      }
    }
    std::fprintf(stderr, "jigsaw_svg: %s (the list holds %s; the button %s; its art %s)\n", qPrintable(shown.error()),
                 qPrintable(buttons.join(u' ')), button && button->isVisible() ? "shows" : "does not show",
                 selector && selector->svgArt(artUrl) ? "has come" : "has not come");
    return false;
  }
  if (button->toolTip() != QStringLiteral("双窗 ")) {  // the list's "双窗 ," without its trailing comma
    std::fprintf(stderr, "jigsaw_svg: the button's tooltip is %s\n", qPrintable(button->toolTip()));
    return false;
  }
  selector->ensureWidgetVisible(button);
  if (const auto still = waitForStillScreen(*dialog->window(), 60s, QStringLiteral("the scrolled template list")); !still) {
    std::fprintf(stderr, "%s\n", qPrintable(still.error()));
    return false;
  }
  // The list rebuilds its buttons as thumbnails arrive: the one under the pointer now.
  button = selector->findChild<QWidget*>(QString::fromLatin1(kSvgTemplateId));
  if (!button || !button->isVisible()) {
    std::fprintf(stderr, "jigsaw_svg: the button went away\n");
    return false;
  }
  shotClick(button);
  const JigsawToolState& state = dialog->controller().state();
  const auto chosen = waitUntil([&] { return state.selectedTemplate && state.selectedTemplate->id == QString::fromLatin1(kSvgTemplateId); },
                                30s, "the SVG template chosen");
  if (!chosen) std::fprintf(stderr, "jigsaw_svg: %s\n", qPrintable(chosen.error()));
  return chosen.has_value();
}

// The window is made `size` as a photographer's desktop does, and the template shown fitted before is fitted
// to the view it now has: whole within it, touching it on its limiting sides.
bool templateFitsItsViewAt(Shots& shots, JigsawToolDialog* dialog, QSize size) {
  shots.window.resize(size);
  const JigsawToolState& state = dialog->controller().state();
  const QWidget* view = dialog->workArea()->middlePanel()->preview();
  double width = 0;
  double height = 0;
  const auto fitted = waitUntil(
      [&] {
        width = state.jigsawWidth * state.scale / 100;
        height = state.jigsawHeight * state.scale / 100;
        const bool inside = width <= view->width() + 0.5 && height <= view->height() + 0.5;
        const bool touching = width >= view->width() - 1.5 || height >= view->height() - 1.5;
        return shots.window.size() == size && !state.needsAutoScale && inside && touching;
      },
      30s, QStringLiteral("the template fitted to its view"));
  if (!fitted) {
    std::fprintf(stderr, "jigsaw_grid at %dx%d: %s (%.0fx%.0f at %.0f%% in a view of %dx%d)\n", size.width(),
                 size.height(), qPrintable(fitted.error()), width, height, state.scale, view->width(), view->height());
    return false;
  }
  const auto still = waitForStillScreen(shots.window, 60s, QStringLiteral("the refitted template"));
  if (!still) std::fprintf(stderr, "%s\n", qPrintable(still.error()));
  return still && screenShotOf(shots.window)
                      .save(QDir(shots.output).filePath(QStringLiteral("jigsaw_grid_%1x%2.png").arg(size.width()).arg(size.height())));
}

bool runJigsaw(Shots& shots) {
  shots.pickedFiles = {writePhoto(shots.folder + "/a.jpg", QColor(200, 120, 90), QSize(1600, 1200)),
                       writePhoto(shots.folder + "/b.jpg", QColor(90, 140, 200), QSize(1200, 1600)),
                       writePhoto(shots.folder + "/c.jpg", QColor(120, 190, 110), QSize(1400, 1400)),
                       writeRealPhoto(shots.folder + "/d.jpg", QSize(1919, 1277))};
  shots.pickedPsd = writePsd(shots.folder + "/poster.psd");
  JigsawToolDeps toolDeps = shots.toolDeps();
  JigsawDialogDeps dialogDeps = shots.dialogDeps();
  auto opened = showJigsawToolDialog(&shots.window, std::move(toolDeps), std::move(dialogDeps));
  JigsawToolDialog* dialog = nullptr;
  if (!waitUntil([&] { return (dialog = shots.window.findChild<JigsawToolDialog*>()) && dialog->isVisible(); }, 30s,
                 "the dialog"))
    return false;
  shotClick(dialog->workArea()->emptyBox());
  if (!waitUntil([&] { return dialog->controller().state().photos.size() == 4; }, 60s, "four photos")) return false;
  bool ok = shots.exportAndShoot(dialog, "jigsaw_long_vertical", "long_vertical.jpg", "JPEG");

  shotClick(dialog->rightPanel()->layoutButton(2));
  ok = ok && shots.exportAndShoot(dialog, "jigsaw_long_horizontal", "long_horizontal.jpg", "JPEG");

  shotClick(dialog->rightPanel()->kindButton(2));
  // A name ending in ".jpg" gets a JPEG whatever the kind draws.
  ok = ok && shots.exportAndShoot(dialog, "jigsaw_grid", "grid.jpg", "JPEG");
  // A window made smaller, then larger again: the template follows its view both ways.
  ok = ok && templateFitsItsViewAt(shots, dialog, QSize(1600, 760)) && templateFitsItsViewAt(shots, dialog, QSize(1600, 1000));

  ok = ok && chooseSvgTemplate(dialog, shots.cloud + QStringLiteral("/static/jigsaw/clip_pair.svg"));
  ok = ok && shots.exportAndShoot(dialog, "jigsaw_svg", "svg.png", "PNG") && svgSlotsHoldThePhotos(shots.folder + "/svg.png");

  shotClick(dialog->rightPanel()->kindButton(3));
  // Before a template is imported the export button is off.
  if (ok && dialog->rightPanel()->exportButton()->isEnabled()) {
    std::fprintf(stderr, "jigsaw_psd: 导出 is enabled without a PSD template\n");
    ok = false;
  }
  ok = ok && waitForStillScreen(shots.window, 60s, QStringLiteral("the empty PSD tab")).has_value() &&
       screenShotOf(shots.window).save(QDir(shots.output).filePath(QStringLiteral("jigsaw_psd_empty.png")));
  JigsawPsdTemplatePanel* panel = nullptr;
  // The panel is laid out before its import box can be hit.
  ok = ok && waitUntil([&] {
               panel = dialog->findChild<JigsawPsdTemplatePanel*>();
               return panel && panel->isVisible() && panel->height() > 100;
             }, 30s, "the PSD panel").has_value();
  if (ok && panel == nullptr) std::fprintf(stderr, "jigsaw_psd: no PSD panel shows\n");
  if (ok) shotClick(panel, panel->tileRect(0).center().toPoint());
  if (ok) {
    const auto imported =
        waitUntil([&] { return dialog->controller().state().hasTemplateOfType(TemplateType::psd); }, 240s, "import");
    if (!imported)
      std::fprintf(stderr, "jigsaw_psd: %s %s\n", qPrintable(imported.error()), qPrintable(shots.viewUtil.bars.join(" | ")));
    ok = imported.has_value();
  }
  ok = ok && shots.exportAndShoot(dialog, "jigsaw_psd", "psd.jpg", "JPEG");

  QTest::keyClick(shots.window.windowHandle(), Qt::Key_Escape);
  const auto closed = runTaskToEnd([&]() -> QCoro::Task<> { co_await std::move(opened); }, 30s, "closing");
  return ok && closed.has_value();
}

int runShots(int argc, char** argv) {
  QApplication app(argc, argv);
  applyAppTheme(app);
  app.setStyleSheet(appStyleSheet());
  const auto program = startShotProgram(argc, argv, QStringLiteral("vexilo_jigsaw_shots"));
  if (!program) {
    std::fprintf(stderr, "vexilo_jigsaw_shots: %s\n", qPrintable(program.error()));
    return 1;
  }
  initEngineLib();
  // The cloud calls send the stored version and platform.
  if (const auto opened = runTaskToEnd([]() -> QCoro::Task<> { co_await initAppStorage(); }, 30s, "the app's store"); !opened) {
    std::fprintf(stderr, "vexilo_jigsaw_shots: %s\n", qPrintable(opened.error()));
    return 1;
  }
  // The cloud stand-in serves the SVG template list and the templates' files.
  StandInProcess cloud(QStringLiteral("cloud stand-in"));
  const auto address = cloud.start(QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR")) + "/tools/cloud_stand_in.py",
                                   {QStringLiteral("--port"), QStringLiteral("0")}, 30s);
  if (!address) {
    std::fprintf(stderr, "vexilo_jigsaw_shots: %s\n", qPrintable(address.error()));
    return 1;
  }
  qputenv("VEXILO_API_HOST", address->toUtf8());
  Shots shots;
  shots.cloud = *address;
  shots.folder = program->folder->path();
  shots.output = program->output;
  shots.window.resize(1600, 1000);
  shots.window.setObjectName(QStringLiteral("jigsawShotWindow"));
  shots.window.setStyleSheet(QStringLiteral("#jigsawShotWindow { background: #101012; }"));
  shots.window.show();
  shots.window.activateWindow();
  if (!QTest::qWaitForWindowExposed(&shots.window) || !QTest::qWaitForWindowActive(&shots.window)) return 1;
  return runJigsaw(shots) ? 0 : 1;
}

}  // namespace

// Ends as the test programs do: the application gone, then the leak check.
int main(int argc, char** argv) { vexilo::finish_test_process(runShots(argc, argv)); }

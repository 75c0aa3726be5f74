// Runs the jigsaw dialog on the real engine in a real window: four photos chosen through the empty view, then
// a vertical and a horizontal long image, a built-in grid and an imported PSD template, each exported with
// pointer events through the window system and its file opened by Pillow at the size the dialog showed. The
// window as the screen shows each preview is written as jigsaw_long_vertical.png, jigsaw_long_horizontal.png,
// jigsaw_grid.png and jigsaw_psd.png into the folder given. Run it in a desktop session of its own, e.g.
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
#include <cstdio>

#include "bridge_client/engine_lib.h"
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
#include "screen_shot.h"
#include "shot_doubles.h"
#include "shot_program.h"
#include "utils/app_clock.h"

namespace {

using namespace std::chrono_literals;

QString writePhoto(const QString& path, QColor colour, QSize size) {
  QImage image(size, QImage::Format_RGB888);
  image.fill(colour);
  image.save(path, "JPEG", 92);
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

struct Shots {
  QWidget window;
  ShotBars viewUtil;
  ShotNoTelemetry telemetry;
  QString folder;
  QString output;
  QStringList pickedFiles;
  std::optional<QString> savePath;
  std::optional<QString> pickedPsd;
  QStringList revealed;

  JigsawToolDeps toolDeps() {
    JigsawToolDeps deps;
    withJigsawEngineCalls(deps);
    deps.fetchSvgTemplateList = []() -> QCoro::Task<QJsonObject> { co_return QJsonObject{{"code", "0000"}}; };
    deps.fetchSvgText = [](QString) -> QCoro::Task<std::expected<QString, QString>> {
      co_return std::unexpected(QStringLiteral("no cloud in this run"));
    };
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
    QTest::qWait(300);  // the last frame painted
    const QString expected = QStringLiteral("%1 %2 %3").arg(format).arg(state.jigsawWidth).arg(state.jigsawHeight);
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

bool runJigsaw(Shots& shots) {
  shots.pickedFiles = {writePhoto(shots.folder + "/a.jpg", QColor(200, 120, 90), QSize(1600, 1200)),
                       writePhoto(shots.folder + "/b.jpg", QColor(90, 140, 200), QSize(1200, 1600)),
                       writePhoto(shots.folder + "/c.jpg", QColor(120, 190, 110), QSize(1400, 1400)),
                       writePhoto(shots.folder + "/d.jpg", QColor(230, 200, 80), QSize(1800, 1000))};
  shots.pickedPsd = writePsd(shots.folder + "/poster.psd");
  auto opened = showJigsawToolDialog(&shots.window, shots.toolDeps(), shots.dialogDeps());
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
  ok = ok && shots.exportAndShoot(dialog, "jigsaw_grid", "grid.png", "PNG");

  shotClick(dialog->rightPanel()->kindButton(3));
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
  ok = ok && shots.exportAndShoot(dialog, "jigsaw_psd", "psd.png", "PNG");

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
  Shots shots;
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

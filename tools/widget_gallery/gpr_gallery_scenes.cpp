#include "gpr_gallery_scenes.h"

#include <QVBoxLayout>
#include <QVariant>
#include <QVariantAnimation>

#include <array>

#include "group_photo_roster/controller/gpr_progress.h"
#include "group_photo_roster/page/gpr_empty_id_import_guide.h"
#include "group_photo_roster/page/gpr_progress_dialog.h"
#include "group_photo_roster/page/gpr_row_count_dialog.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/dialog_route.h"
#include "utils/event_bus.h"

namespace {

// A dark host like the roster page's for a dialog.
class DarkHost : public QWidget {
 public:
  DarkHost(const char* name, QSize size) {
    setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#%1 { background: #1b1b1d; }").arg(QString::fromLatin1(name)));
    resize(size);
  }
};

// Owns the bus the dialog listens on, so the dialog can be fed one event of its project.
class ProgressHost : public DarkHost {
 public:
  ProgressHost() : DarkHost("gprProgressHost", {360, 320}) {}
  void open() {
    GprProgressDialog::open(this, std::make_unique<GprProgressDialog>(7, [] {}, events));
    events.emit(QString::fromLatin1(kGprProgressEventName),
                QVariant::fromValue(GprProgressEvent{7, 0.45, QStringLiteral("正在检测合影人脸…"), true}));
  }
  EventBus events;
};

}  // namespace

std::unique_ptr<QWidget> gprProgressDialogScene() {
  auto host = std::make_unique<ProgressHost>();
  host->show();
  host->open();
  return host;
}

std::unique_ptr<QWidget> gprRowCountDialogScene() {
  auto host = std::make_unique<DarkHost>("gprRowCountHost", QSize(480, 360));
  host->show();
  DialogOptions options;
  options.barrierDismissible = false;
  DialogRoute::open(host.get(),
                    std::make_unique<GprRowCountDialog>(GprRowCountPrompt{.detectedRows = 3, .chosenRows = 4, .maxRows = 24,
                                                                          .linesOn = true}),
                    options);
  return host;
}

namespace {

// Holds the guide's menu controllers; the pulse stands at its midpoint.
class GuideHost : public DarkHost {
 public:
  GuideHost() : DarkHost("gprGuideHost", {420, 560}) {
    auto* guide = new GprEmptyIdImportGuide(true, {&_menus[0], &_menus[1], &_menus[2]}, {}, this);
    guide->setGeometry(rect());
    guide->flowAnimation()->pause();
    guide->flowAnimation()->setCurrentTime(GprEmptyIdImportGuide::kFlowPeriodMs / 2);
  }

 private:
  std::array<AppFlyoutController, 3> _menus;
};

}  // namespace

std::unique_ptr<QWidget> gprEmptyIdImportGuideScene() {
  auto host = std::make_unique<GuideHost>();
  host->show();
  return host;
}

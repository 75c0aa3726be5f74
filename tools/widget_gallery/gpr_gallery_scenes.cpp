#include "gpr_gallery_scenes.h"

#include <QVBoxLayout>
#include <QVariant>

#include "group_photo_roster/controller/gpr_progress.h"
#include "group_photo_roster/page/gpr_progress_dialog.h"
#include "page/component/common/dialog_route.h"
#include "utils/event_bus.h"

namespace {

// Owns the bus the dialog listens on, so the dialog can be fed one event of its project.
class ProgressHost : public QWidget {
 public:
  ProgressHost() {
    setObjectName(QStringLiteral("gprProgressHost"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#gprProgressHost { background: #1b1b1d; }"));
    resize(360, 320);
  }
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

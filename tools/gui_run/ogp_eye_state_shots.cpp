#include "ogp_eye_state_shots.h"

#include <QAbstractButton>
#include <QPointer>

#include <optional>

#include "event_loop_wait.h"
#include "info_bar_seen.h"
#include "ogp_detail_shots.h"
#include "ogp_group_photos.h"
#include "optimal_group_photo/page/detail/ogp_project_detail_page.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay.h"
#include "optimal_group_photo/preview/ogp_issue_highlight_animator.h"
#include "optimal_group_photo/preview/ogp_overlay_toolbar.h"
#include "page/component/common/info_bar.h"
#include "page/component/common/toggle_switch.h"
#include "shown_widgets.h"
#include "user_input.h"

namespace {

constexpr int kOtherPhoto = 1;

std::optional<QString> eyeQuestionAsked() {
  if (shownButton(QString::fromUtf16(kOgpCheckEyes)) == nullptr) return std::nullopt;
  return QStringLiteral("the page asks to check the eyes although the import checked them");
}

// Switched on, the highlight marks the photo's defects or says it has none; either way without the question.
std::expected<void, QString> flipHighlight(OgpProjectDetailPage& page, bool on, std::chrono::milliseconds safety) {
  if (auto flipped = clickAsUserWhenFree(*page.preview()->toolbar()->highlightSwitch(), safety); !flipped)
    return flipped;
  QPointer<OgpProjectDetailPage> guarded = &page;
  return waitUntil(
      [&] {
        if (!guarded) return false;
        if (!on) return !guarded->issueMarkHighlight();
        const OgpImageFaceOverlay& preview = *guarded->preview();
        // Marks traced and labelled, or the word, faded in, that the photo has none.
        if (guarded->issueMarkHighlight() && preview.issueHighlightFaceCount() > 0)
          return preview.animator().labelProgress() >= 1.0;
        const InfoBar* none = shownInfoBar(QString::fromUtf16(kOgpNoDefect));
        return none != nullptr && infoBarSeen(*none);
      },
      safety, QStringLiteral("the defect highlight switched %1").arg(on ? QStringLiteral("on") : QStringLiteral("off")),
      eyeQuestionAsked);
}

}  // namespace

std::expected<void, QString> highlightWithoutEyeQuestion(QWidget& window, OgpProjectDetailPage& page,
                                                         std::chrono::milliseconds safety, const OgpShoot& shoot) {
  if (auto shown = showStripPhoto(page, ogpGroupPhotoName(kOtherPhoto), safety); !shown) return shown;
  if (page.issueMarkHighlight()) {
    if (auto off = flipHighlight(page, false, safety); !off) return off;
  }
  if (auto on = flipHighlight(page, true, safety); !on) return on;
  shoot(QStringLiteral("ogp_highlight_without_question"), window);
  // Back to the photo with closed eyes, where the run goes on with its defects highlighted as before.
  if (auto back = showStripPhoto(page, ogpGroupPhotoName(kOgpClosedEyePhoto), safety); !back) return back;
  if (page.issueMarkHighlight()) return {};
  return flipHighlight(page, true, safety);
}

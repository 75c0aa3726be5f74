/*
 * Decides by a small state machine when to ask for the notice: photoShown resets it, valuesChanged
 * arms it, and takeAsk spends it and hands out the ticket that current() later checks.
 */
#include "portrait_retouch/page/preview/pr_body_notice_watch.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "portrait_retouch/data/pr_adjust_field_table.h"

namespace {

// The sliders whose flow the engine builds person by person, by their record names.
constexpr std::array kPersonBodySliders{"ai_body_reshaping", "neck_slimming", "arm_slimming", "waist_slimming",
                                        "leg_slimming"};

bool personBodySlider(const PrFieldInfo* field) {
  // Fields without a column name are ruled out first, since strcmp must not get a null pointer.
  return field->presetColumn != nullptr && std::ranges::any_of(kPersonBodySliders, [field](const char* name) {
           return std::strcmp(field->presetColumn, name) == 0;
         });
}

}  // namespace

bool prBodySliderSet(const PrRetouchParams& params) {
  return std::ranges::any_of(prRecordFields(), [&params](const PrFieldInfo* field) {
    return personBodySlider(field) && params.value(field->recordIndex) != 0.0;
  });
}

void PrBodyNoticeWatch::photoShown(std::optional<std::int64_t> imageId) {
  _imageId = imageId;
  // A new number even for the same photo shown again, so answers to earlier tickets stop being
  // current.
  ++_photoTicket;
  _armed = _asked = false;
}

void PrBodyNoticeWatch::valuesChanged(const std::optional<PrRetouchParams>& previous, const PrRetouchParams& now) {
  // Arms on the step from no body slider set to at least one. Without previous values nothing is
  // armed, nor when a second slider moves while another is already off zero.
  if (previous && !prBodySliderSet(*previous) && prBodySliderSet(now)) _armed = true;
}

std::optional<std::uint64_t> PrBodyNoticeWatch::takeAsk(std::int64_t imageId) {
  if (!_armed || _asked || _imageId != imageId) return std::nullopt;
  _asked = true;
  return _photoTicket;
}

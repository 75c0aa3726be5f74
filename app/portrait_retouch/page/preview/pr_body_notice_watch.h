// When the page tells which persons of a group photo the body sliders leave alone: once per photo, after the
// first render of it in which a body slider has left zero by the photographer's hand. An answer that comes
// back after the photo changed is not shown.
#pragma once

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "portrait_retouch/data/pr_retouch_params.h"

// Some slider that slims persons one by one on a group photo (AI美型, 瘦脖子, 瘦手臂, 瘦腰, 瘦腿) is off zero.
APP_EXPORT bool prBodySliderSet(const PrRetouchParams& params);

class APP_EXPORT PrBodyNoticeWatch {
 public:
  // A photo (or none) is now on show; what was armed or asked for the last one is forgotten.
  void photoShown(std::optional<std::int64_t> imageId);
  // The values on the photo on show changed: a body slider leaving zero arms the ask.
  void valuesChanged(const std::optional<PrRetouchParams>& previous, const PrRetouchParams& now);
  // A render of `imageId` answered. The ticket to ask with when the ask is armed for that photo and not yet
  // made; each photo gets one.
  std::optional<std::uint64_t> takeAsk(std::int64_t imageId);
  // Whether an answer asked with `ticket` is still for the photo on show.
  bool current(std::uint64_t ticket) const { return ticket == _photoTicket; }

 private:
  std::optional<std::int64_t> _imageId;
  std::uint64_t _photoTicket = 0;
  bool _armed = false;
  bool _asked = false;
};

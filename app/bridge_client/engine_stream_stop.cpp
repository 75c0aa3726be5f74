#include "bridge_client/engine_stream_stop.h"

#include <utility>

void EngineStreamStop::stop() {
  if (_stopped) return;
  _stopped = true;
  // The cancel resumes the stream's reader, which detaches; it runs from a copy of its own.
  if (std::function<void()> cancel = std::exchange(_cancel, nullptr)) cancel();
}

EngineStreamStop::Attachment::Attachment(std::shared_ptr<EngineStreamStop> stop, std::function<void()> cancel)
    : _stop(std::move(stop)) {
  if (!_stop) return;
  if (_stop->_stopped) {
    cancel();
    return;
  }
  _stop->_cancel = std::move(cancel);
}

EngineStreamStop::Attachment::~Attachment() {
  if (_stop) _stop->_cancel = nullptr;
}

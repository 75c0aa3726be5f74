#include "runtime/progress_sink.h"

namespace engine {

ProgressSink::ProgressSink(int64_t port) : stream_(std::make_shared<const Stream>(port)) {}

ProgressSink::Stream::~Stream() { post_close_stream(port); }

}  // namespace engine

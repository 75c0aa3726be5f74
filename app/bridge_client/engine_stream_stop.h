// A caller's way to give a streaming engine job up while its stream is read: stopping cancels the stream at
// once, so its reader gets the end, and the engine's next post to the closed port is refused, which a job
// that watches its stream takes as its stop. Shared by the caller and the reader; lives on the interface
// thread.
#pragma once

#include <functional>
#include <memory>

#include "app_export.h"

class APP_EXPORT EngineStreamStop {
 public:
  // Cancels the attached stream, if any; a stream attached later is cancelled as it attaches. Once only.
  void stop();
  bool stopped() const { return _stopped; }

  // Holds `cancel` as the way to stop a stream while the reader reads it.
  class Attachment {
   public:
    Attachment(std::shared_ptr<EngineStreamStop> stop, std::function<void()> cancel);
    ~Attachment();
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

   private:
    std::shared_ptr<EngineStreamStop> _stop;
  };

 private:
  bool _stopped = false;
  std::function<void()> _cancel;
};

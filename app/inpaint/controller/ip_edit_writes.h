// The stroke and preview file writes of one open project, one after the other in the order they were asked
// for: the files on disk always end as the last write left them, however the worker threads finish. The
// writes go on when the page that asked for them has gone.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

#include "inpaint/data/ip_edit_data.h"

class SharedCompletion;

class IpEditWrites {
 public:
  // Deletes the preview file first when asked, then writes (or deletes) the stroke file. Failures reach the
  // caller; a failed write does not hold back the next one.
  static QCoro::Task<> write(std::shared_ptr<IpEditWrites> writes, QString projectPath, std::int64_t imageId,
                             IpImageEditData data, bool deletePreview);

 private:
  std::shared_ptr<SharedCompletion> _last;  // the latest write, done or not
};

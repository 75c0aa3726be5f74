// Requests through curl (Debian's), as a browser or a script on the network would send them.
#pragma once

#include <QByteArray>
#include <QStringList>

#include "raw_client.h"

namespace server_test {

struct CurlAnswer {
  int status = 0;
  QByteArray head;
  QByteArray body;
  QByteArray header(const QByteArray& name) const { return headerValue(head, name); }
};

// `curl -g --path-as-is -i` on http://[::1]:port followed by `pathAndQuery`, with any further arguments;
// status 0 when curl failed.
CurlAnswer curlGet(quint16 port, const QByteArray& pathAndQuery, const QStringList& extra = {});
// The same, running this thread's event loop meanwhile: for handlers that answer on this thread.
CurlAnswer curlGetServed(quint16 port, const QByteArray& pathAndQuery, const QStringList& extra = {});

}  // namespace server_test

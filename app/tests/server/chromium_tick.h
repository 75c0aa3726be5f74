// A guest's tick from headless Chromium, for tests that run the pick servers themselves: the browser opens
// the pick link as guests get it, reaching its public ports on the ports given at `host`, and ticks a photo
// with the pointer (app/server/web_client/tests/browser/tick_one_photo.mjs).
#pragma once

#include <QString>

#include <cstdint>

namespace server_test {

struct ChromiumTarget {
  // Where the servers listen: an address of this machine, which the browser also connects from.
  QString host;
  quint16 httpPort = 0;
  quint16 wsPort = 0;
};

// "" once the page showed the photo ticked; else what went wrong, with the browser's own words.
QString tickInChromium(const ChromiumTarget& target, std::int64_t projectId, const QString& token, std::int64_t photoId);

}  // namespace server_test

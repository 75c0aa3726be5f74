#include "server/http/connection_caps.h"

bool ConnectionCaps::tryAdmit(std::uint64_t source) {
  std::size_t& fromSource = _bySource[source];
  if (_count >= _total || (_perSource > 0 && fromSource >= _perSource)) {
    if (fromSource == 0) _bySource.erase(source);
    return false;
  }
  ++fromSource;
  ++_count;
  return true;
}

void ConnectionCaps::release(std::uint64_t source) {
  const auto found = _bySource.find(source);
  if (found == _bySource.end()) return;
  --_count;
  if (--found->second == 0) _bySource.erase(found);
}

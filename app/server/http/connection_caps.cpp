/*
 * Answers whether a newcomer fits without changing any count, and keeps the tables that answer is
 * read from. When a connection is named to give way, it has to be released before the next ask, or
 * the same one is named again. An id is in the table of sources while it counts and in the
 * finished set afterwards, never in both; the counts per address and network and the yield marks
 * follow the table of sources.
 */
#include "server/http/connection_caps.h"

#include <algorithm>
#include <vector>

namespace {

// Keys by connection count, heaviest first.
template <class Key>
void heaviestFirst(std::vector<std::pair<std::size_t, Key>>& counted) {
  std::stable_sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
}

template <class Map>
std::size_t countIn(const Map& counts, const typename Map::key_type& key) {
  const auto found = counts.find(key);
  return found == counts.end() ? 0 : found->second;
}

}  // namespace

ConnectionCaps::Admission ConnectionCaps::ask(ConnectionSource source) const {
  // Checked before the caps, so a full set of finished connections sheds its smallest id even when
  // there is room. The empty test matters at a total of 0, where there would be no first element
  // to read.
  if (!_finished.empty() && _finished.size() >= _limits.total) return {false, *_finished.begin()};
  const std::size_t fromAddress = countIn(_perAddress, source);
  const std::size_t fromNetwork = countIn(_perNetwork, source.network);
  if (_limits.perAddress > 0 && fromAddress >= _limits.perAddress) return {false, yieldingOf(source, Yield::waiting)};
  // Strictly heavier addresses only: if the newcomer's address holds 2 and every other in the
  // network holds 2 or fewer, nobody yields and it is refused.
  if (_limits.perNetwork > 0 && fromNetwork >= _limits.perNetwork)
    return {false, yieldingInHeaviestAddress(source.network, fromAddress, Yield::waiting)};
  if (count() >= _limits.total) return {false, yieldingInHeaviestNetwork(fromNetwork)};
  return {true, std::nullopt};
}

std::optional<std::uint64_t> ConnectionCaps::yieldingOf(ConnectionSource address, Yield readiest) const {
  const auto found = _yieldingByAddress.find(address);
  if (found == _yieldingByAddress.end() || found->second.empty()) return std::nullopt;
  // The set sorts by yield, then id, so its first entry is the readiest and oldest; if that one is
  // past `readiest`, so are the rest.
  const auto& [yield, id] = *found->second.begin();
  if (yield > readiest) return std::nullopt;
  return id;
}

std::optional<std::uint64_t> ConnectionCaps::yieldingInHeaviestAddress(std::uint64_t network, std::size_t lighterThan,
                                                                       Yield readiest) const {
  std::vector<std::pair<std::size_t, ConnectionSource>> addresses;
  // Keys sort by network before host, so one network's addresses are adjacent, starting at host 0
  // or above.
  for (auto it = _perAddress.lower_bound({network, 0}); it != _perAddress.end() && it->first.network == network; ++it)
    if (it->second > lighterThan) addresses.emplace_back(it->second, it->first);
  heaviestFirst(addresses);
  for (const auto& [count, address] : addresses)
    if (const auto yielding = yieldingOf(address, readiest)) return yielding;
  return std::nullopt;
}

std::optional<std::uint64_t> ConnectionCaps::yieldingInHeaviestNetwork(std::size_t lighterThan) const {
  std::vector<std::pair<std::size_t, std::uint64_t>> networks;
  for (const auto& [network, count] : _perNetwork)
    if (count > lighterThan) networks.emplace_back(count, network);
  heaviestFirst(networks);
  // The newcomer's own network is not heavier than itself and was left out above, so idle trusted
  // connections can be offered here.
  for (const auto& [count, network] : networks)
    if (const auto yielding = yieldingInHeaviestAddress(network, 0, Yield::idleTrusted)) return yielding;
  return std::nullopt;
}

void ConnectionCaps::add(std::uint64_t id, ConnectionSource source) {
  if (_finished.contains(id) || !_sources.emplace(id, source).second) return;
  ++_perNetwork[source.network];
  ++_perAddress[source];
}

void ConnectionCaps::release(std::uint64_t id) {
  _finished.erase(id);
  const auto found = _sources.find(id);
  if (found == _sources.end()) return;
  const ConnectionSource source = found->second;
  // Must precede the erase below: setYield finds the address through the table of sources and
  // would otherwise leave a stale mark.
  setYield(id, Yield::never);
  _sources.erase(found);
  if (--_perNetwork[source.network] == 0) _perNetwork.erase(source.network);
  if (--_perAddress[source] == 0) _perAddress.erase(source);
}

void ConnectionCaps::finish(std::uint64_t id) {
  if (!_sources.contains(id)) return;
  release(id);
  // Inserted after the release, which takes the id out of this set.
  _finished.insert(id);
}

void ConnectionCaps::setYield(std::uint64_t id, Yield yield) {
  const auto found = _sources.find(id);
  if (found == _sources.end()) return;
  const auto held = _yields.find(id);
  // The old mark goes first, so an id has one mark at most.
  if (held != _yields.end()) {
    const auto marks = _yieldingByAddress.find(found->second);
    marks->second.erase({held->second, id});
    if (marks->second.empty()) _yieldingByAddress.erase(marks);
    _yields.erase(held);
  }
  if (yield == Yield::never) return;
  _yields.emplace(id, yield);
  _yieldingByAddress[found->second].emplace(yield, id);
}

std::size_t ConnectionCaps::countOf(ConnectionSource source) const { return countIn(_perAddress, source); }

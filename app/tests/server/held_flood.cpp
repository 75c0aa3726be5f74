/*
 * The constructor starts a thread that opens all connections and then keeps looking for ended ones
 * to replace. The clients live in that thread's run(); only the stop flag and the counter are
 * shared, both atomic. The destructor sets the flag and waits for the thread.
 */
#include "held_flood.h"

#include <chrono>
#include <memory>

#include "raw_client.h"

namespace server_test {

namespace {

// How often the flood looks for connections the server ended.
constexpr auto kRecheck = std::chrono::milliseconds(20);

std::unique_ptr<RawClient> open(const HeldConnections& kind) {
  auto client = std::make_unique<RawClient>(kind.server, kind.port, kind.receiveBufferBytes, kind.source);
  client->send(kind.request);
  return client;
}

}  // namespace

HeldFlood::HeldFlood(std::vector<HeldConnections> held)
    : _thread([this, held = std::move(held)] { run(held); }) {}

HeldFlood::~HeldFlood() {
  _stop = true;
  _thread.join();
}

void HeldFlood::run(const std::vector<HeldConnections>& held) {
  std::vector<std::unique_ptr<RawClient>> clients;
  // Runs parallel to `clients`: entry i tells which kind to open again when client i has ended.
  std::vector<std::size_t> kindOf;
  for (std::size_t kind = 0; kind < held.size() && !_stop; ++kind)
    for (int i = 0; i < held[kind].count; ++i) {
      clients.push_back(open(held[kind]));
      kindOf.push_back(kind);
    }
  while (!_stop) {
    for (std::size_t i = 0; i < clients.size(); ++i)
      if (clients[i]->endedByPeer()) {
        clients[i] = open(held[kindOf[i]]);
        ++_reopened;
      }
    std::this_thread::sleep_for(kRecheck);
  }
}

}  // namespace server_test

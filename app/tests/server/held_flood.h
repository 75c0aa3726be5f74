// A flood a hostile peer keeps up: connections held open on a server, each sent its bytes once and never
// read, and each opened again from its source as soon as the server ends it, on a thread of its own until
// the flood is destroyed.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>
#include <vector>

namespace server_test {

struct HeldConnections {
  QString server;  // the address the server listens on
  quint16 port = 0;
  QString source;
  QByteArray request;
  int count = 0;
  // Above 0: the window each connection offers, as RawClient takes it.
  int receiveBufferBytes = 0;
};

class HeldFlood {
 public:
  explicit HeldFlood(std::vector<HeldConnections> held);
  ~HeldFlood();
  HeldFlood(const HeldFlood&) = delete;
  HeldFlood& operator=(const HeldFlood&) = delete;

  // Connections opened again after the server ended them.
  int reopened() const { return _reopened; }

 private:
  void run(const std::vector<HeldConnections>& held);

  std::atomic_bool _stop{false};
  std::atomic_int _reopened{0};
  std::thread _thread;
};

}  // namespace server_test

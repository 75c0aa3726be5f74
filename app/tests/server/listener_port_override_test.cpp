// The pick servers' ports taken from VEXILO_PICK_PORTS: two sound, different ports move both listeners;
// anything else leaves the public ports.
#include <gtest/gtest.h>

#include <QtGlobal>

#include "server/listener_port_override.h"

namespace {

TEST(ListenerPortsTest, OnlyTwoSoundDifferentPortsAreTaken) {
  struct Case {
    const char* text;
    std::optional<ListenerPorts> expected;
  };
  const Case cases[] = {
      {"40001,40002", ListenerPorts{40001, 40002}},
      {" 1 , 65535 ", ListenerPorts{1, 65535}},
      {"40001", std::nullopt},
      {"40001,40002,40003", std::nullopt},
      {"40001,40001", std::nullopt},
      {"0,40002", std::nullopt},
      {"40001,65536", std::nullopt},
      {"-1,40002", std::nullopt},
      {"http,ws", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseListenerPorts(QString::fromLatin1(c.text)), c.expected) << c.text;
}

class ListenerPortsEnvironmentTest : public ::testing::Test {
 protected:
  void TearDown() override { qunsetenv(kPickPortsVariable); }
};

TEST_F(ListenerPortsEnvironmentTest, TheVariableMovesBothListenersAndAnUnsoundOneLeavesThePublicPorts) {
  ListenerServerConfig config;
  const quint16 publicHttp = config.httpPort;
  const quint16 publicWs = config.wsPort;
  applyListenerPortsFromEnvironment(config);
  EXPECT_EQ(config.httpPort, publicHttp);
  EXPECT_EQ(config.wsPort, publicWs);

  qputenv(kPickPortsVariable, "40001,x");
  applyListenerPortsFromEnvironment(config);
  EXPECT_EQ(config.httpPort, publicHttp);
  EXPECT_EQ(config.wsPort, publicWs);

  qputenv(kPickPortsVariable, "40011,40012");
  applyListenerPortsFromEnvironment(config);
  EXPECT_EQ(config.httpPort, 40011);
  EXPECT_EQ(config.wsPort, 40012);
}

}  // namespace

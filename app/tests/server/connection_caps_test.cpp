// The connection caps alone: the counts in all, per /64 and per /128, and which yielding connection makes
// room for a newcomer.
#include <gtest/gtest.h>

#include "server/http/connection_caps.h"

namespace {

ConnectionSource net(std::uint64_t network, std::uint64_t host = 1) { return {network, host}; }

TEST(ConnectionCapsTest, WithNobodyYieldingEitherCapRefusesOnlyTheConnectionBeyondIt) {
  ConnectionCaps caps({.total = 5, .perNetwork = 2});
  const struct {
    ConnectionSource source;
    bool admitted;
  } steps[] = {{net(1), true}, {net(1, 2), true}, {net(1, 3), false}, {net(2), true},
               {net(3), true}, {net(3), true},    {net(4), false},    {net(2), false}};
  std::uint64_t id = 0;
  for (const auto& step : steps) {
    const ConnectionCaps::Admission admission = caps.ask(step.source);
    EXPECT_EQ(admission.admitted, step.admitted) << step.source.network;
    EXPECT_FALSE(admission.yieldingFirst) << step.source.network;
    if (admission.admitted) caps.add(++id, step.source);
  }
  EXPECT_EQ(caps.count(), 5u);
  caps.release(1);
  EXPECT_TRUE(caps.ask(net(4)).admitted);
  caps.add(++id, net(4));
  EXPECT_FALSE(caps.ask(net(1)).admitted);
  caps.release(5);
  EXPECT_TRUE(caps.ask(net(1)).admitted);
  caps.release(99);  // never added: no change
  EXPECT_EQ(caps.count(), 4u);
}

// Each case fills the caps {total 8, 4 per /64, 3 per /128} with `held` connections (id = position from 1,
// `yielding` ones marked), then asks for `newcomer`.
TEST(ConnectionCapsTest, ANewcomerTakesTheOldestYieldingPlaceOfAHeavierSourceOnly) {
  const struct {
    const char* name;
    std::vector<ConnectionSource> held;
    std::vector<std::uint64_t> yielding;
    ConnectionSource newcomer;
    bool admitted;
    std::optional<std::uint64_t> yieldingFirst;
  } cases[] = {
      {"room", {net(1), net(1)}, {}, net(1), true, std::nullopt},
      {"own address full: its own oldest yielding one goes", {net(1), net(1), net(1)}, {2, 3}, net(1), false, 2},
      {"own address full, none yielding", {net(1), net(1), net(1)}, {}, net(1), false, std::nullopt},
      {"own network full: the heaviest address of it yields",
       {net(1, 1), net(1, 2), net(1, 2), net(1, 2)}, {1, 2, 3}, net(1, 3), false, 2},
      {"own network full: an address as light as the newcomer's keeps its place",
       {net(1, 1), net(1, 2), net(1, 3), net(1, 4)}, {1, 2, 3, 4}, net(1, 4), false, std::nullopt},
      {"total full: the heaviest address of the heaviest network yields",
       {net(1, 1), net(1, 2), net(1, 3), net(1, 3), net(2), net(2, 2), net(3), net(3, 2)}, {1, 3, 5, 7}, net(9),
       false, 3},
      {"total full: a heavier network without a yielding one is passed over",
       {net(1, 1), net(1, 2), net(1, 3), net(1, 3), net(2), net(2, 2), net(3), net(3, 2)}, {6, 7}, net(9), false,
       6},
      {"total full: a network as light as the newcomer's keeps its place",
       {net(1), net(1, 2), net(2), net(2, 2), net(3), net(3, 2), net(4), net(4, 2)}, {1, 2, 3, 4, 5, 6, 7, 8},
       net(4, 3), false, std::nullopt},
  };
  for (const auto& c : cases) {
    ConnectionCaps caps({.total = 8, .perNetwork = 4, .perAddress = 3});
    std::uint64_t id = 0;
    for (const ConnectionSource& source : c.held) caps.add(++id, source);
    for (const std::uint64_t yielding : c.yielding) caps.setYielding(yielding, true);
    const ConnectionCaps::Admission admission = caps.ask(c.newcomer);
    EXPECT_EQ(admission.admitted, c.admitted) << c.name;
    EXPECT_EQ(admission.yieldingFirst, c.yieldingFirst) << c.name;
  }
}

TEST(ConnectionCapsTest, AConnectionNoLongerYieldingOrReleasedIsNeverChosen) {
  ConnectionCaps caps({.total = 2, .perNetwork = 2, .perAddress = 2});
  caps.add(1, net(1));
  caps.add(2, net(1));
  caps.setYielding(1, true);
  caps.setYielding(2, true);
  caps.setYielding(1, false);  // its request came in
  EXPECT_EQ(caps.ask(net(2)).yieldingFirst, 2u);
  caps.release(2);
  EXPECT_TRUE(caps.ask(net(2)).admitted);
  caps.add(3, net(2));
  EXPECT_EQ(caps.countOf(net(1)), 1u);
  EXPECT_FALSE(caps.ask(net(3)).yieldingFirst);  // neither 1 nor 3 yields
}

}  // namespace

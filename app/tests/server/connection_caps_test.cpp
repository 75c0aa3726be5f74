// The connection caps alone: the counts in all, per /64 and per /128, and which yielding connection makes
// room for a newcomer.
#include <gtest/gtest.h>

#include "server/http/connection_caps.h"

namespace {

// The tests play the server's part by hand: ask() only decides, add() records a connection under
// an id, setYield() marks it, and finish() or release() takes it out of the count. Because asking
// reserves nothing, a test must add what was admitted before it asks again. A refusal may name in
// yieldingFirst the id whose place could be freed. Sources come from this helper: `network` stands
// for the /64 and `host` for the address in it, so net(1) twice is one address and net(1, 2) its
// neighbour.
ConnectionSource net(std::uint64_t network, std::uint64_t host = 1) { return {network, host}; }

TEST(ConnectionCapsTest, WithNobodyYieldingEitherCapRefusesOnlyTheConnectionBeyondIt) {
  ConnectionCaps caps({.total = 5, .perNetwork = 2});
  // net(1, 3) meets the network cap of 2. After the second net(3) five are held, so net(4) and
  // net(2) meet the total although their networks have room.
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
    // Refused steps use up no id, so 1 and 2 belong to network 1, 3 to network 2, and 4 and 5 to
    // network 3.
    if (admission.admitted) caps.add(++id, step.source);
  }
  EXPECT_EQ(caps.count(), 5u);
  caps.release(1);
  EXPECT_TRUE(caps.ask(net(4)).admitted);
  caps.add(++id, net(4));
  // Network 1 holds only one connection now, but the total is back at 5.
  EXPECT_FALSE(caps.ask(net(1)).admitted);
  caps.release(5);
  EXPECT_TRUE(caps.ask(net(1)).admitted);
  caps.release(99);  // never added: no change
  EXPECT_EQ(caps.count(), 4u);
}

// The caps {total 8, 4 per /64, 3 per /128} holding `held` connections (id = position from 1).
ConnectionCaps holding(const std::vector<ConnectionSource>& held) {
  ConnectionCaps caps({.total = 8, .perNetwork = 4, .perAddress = 3});
  std::uint64_t id = 0;
  // Adds without asking, so each case must itself keep `held` within the caps.
  for (const ConnectionSource& source : held) caps.add(++id, source);
  return caps;
}

// Each case fills the caps with `held` connections (`yielding` ones marked waiting, `marks` as they say),
// then asks for `newcomer`.
TEST(ConnectionCapsTest, ANewcomerTakesTheReadiestYieldingPlaceOfAHeavierSourceOnly) {
  // A refusal stays a refusal even when a place can be made: the named connection has to be
  // released first. Take the heaviest address of the heaviest network: network 1 holds ids 1 to 4,
  // two of them (3 and 4) from address (1, 3), so 3 goes, although 1 is older and waiting too.
  // Only sources heavier than the newcomer's give way, except at the address cap, where the
  // newcomer's own address does. Idle trusted connections give way at the total cap alone.
  const struct {
    const char* name;
    std::vector<ConnectionSource> held;
    std::vector<std::uint64_t> yielding;
    ConnectionSource newcomer;
    bool admitted;
    std::optional<std::uint64_t> yieldingFirst;
    std::vector<std::pair<std::uint64_t, Yield>> marks = {};  // other than waiting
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
      {"own address full: its lagging answer goes before its older waiting one", {net(1), net(1), net(1)}, {1},
       net(1), false, 2, {{2, Yield::lagging}}},
      {"own address full of idle trusted ones: none goes", {net(1), net(1), net(1)}, {}, net(1), false, std::nullopt,
       {{1, Yield::idleTrusted}, {2, Yield::idleTrusted}}},
      {"own network full of idle trusted ones: none goes to its other device",
       {net(1, 1), net(1, 2), net(1, 2), net(1, 2)}, {}, net(1, 3), false, std::nullopt,
       {{2, Yield::idleTrusted}, {3, Yield::idleTrusted}}},
      {"total full: an idle trusted one of the heaviest network goes",
       {net(1, 1), net(1, 2), net(1, 3), net(1, 3), net(2), net(2, 2), net(3), net(3, 2)}, {}, net(9), false, 3,
       {{3, Yield::idleTrusted}, {5, Yield::idleTrusted}}},
      {"total full: idle trusted ones of networks as light as the newcomer's stay",
       {net(1), net(1, 2), net(2), net(2, 2), net(3), net(3, 2), net(4), net(4, 2)}, {}, net(4, 3), false,
       std::nullopt, {{1, Yield::idleTrusted}, {3, Yield::idleTrusted}, {5, Yield::idleTrusted}}},
  };
  for (const auto& c : cases) {
    ConnectionCaps caps = holding(c.held);
    for (const std::uint64_t yielding : c.yielding) caps.setYield(yielding, Yield::waiting);
    // Applied after the waiting marks, so an id in both lists would end with the mark given here.
    for (const auto& [marked, yield] : c.marks) caps.setYield(marked, yield);
    const ConnectionCaps::Admission admission = caps.ask(c.newcomer);
    EXPECT_EQ(admission.admitted, c.admitted) << c.name;
    EXPECT_EQ(admission.yieldingFirst, c.yieldingFirst) << c.name;
  }
}

TEST(ConnectionCapsTest, AConnectionNoLongerYieldingOrReleasedIsNeverChosen) {
  ConnectionCaps caps({.total = 2, .perNetwork = 2, .perAddress = 2});
  caps.add(1, net(1));
  caps.add(2, net(1));
  caps.setYield(1, Yield::waiting);
  caps.setYield(2, Yield::waiting);
  caps.setYield(1, Yield::never);  // its request came in
  // Connection 1 is older but no longer marked, so the choice falls on 2.
  EXPECT_EQ(caps.ask(net(2)).yieldingFirst, 2u);
  caps.release(2);
  EXPECT_TRUE(caps.ask(net(2)).admitted);
  caps.add(3, net(2));
  EXPECT_EQ(caps.countOf(net(1)), 1u);
  // The total is full again with 1 and 3, so this is a refusal that names nobody.
  EXPECT_FALSE(caps.ask(net(3)).yieldingFirst);  // neither 1 nor 3 yields
}

TEST(ConnectionCapsTest, FinishedConnectionsNoLongerCountAndTheOldestClosesWhenAsManyAsTheTotalLinger) {
  ConnectionCaps caps({.total = 2, .perNetwork = 2, .perAddress = 2});
  caps.add(1, net(1));
  caps.add(2, net(1));
  caps.setYield(2, Yield::waiting);
  // Finishing frees the place at once, while the connection itself lingers until it is released.
  caps.finish(1);
  EXPECT_EQ(caps.count(), 1u);
  EXPECT_EQ(caps.countOf(net(1)), 1u);
  EXPECT_TRUE(caps.ask(net(1)).admitted) << "a finished connection still counts";
  caps.add(3, net(1));
  // Connections 1 and 2 now linger, as many as the total of 2. Only 3 still counts, yet the next
  // newcomer is told to have the oldest lingering one closed.
  caps.finish(2);
  caps.setYield(2, Yield::waiting);  // finished: no longer marked
  EXPECT_EQ(caps.ask(net(1)).yieldingFirst, 1u) << "the oldest of two lingering ones";
  caps.release(1);
  EXPECT_TRUE(caps.ask(net(1)).admitted);
  caps.add(4, net(1));
  // 3 and 4 fill the address cap and 2 still lingers. Closing 2 would free no counted place, so it
  // must not be named.
  const ConnectionCaps::Admission full = caps.ask(net(1));
  EXPECT_FALSE(full.admitted);
  EXPECT_FALSE(full.yieldingFirst) << "a finished connection was offered at the address cap";
  // Its place was given up when it finished; releasing it must not lower the count a second time.
  caps.release(2);
  EXPECT_EQ(caps.count(), 2u);
}

}  // namespace

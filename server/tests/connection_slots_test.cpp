#include "http/connection_slots.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "http/listener.h"

namespace lumakor {
namespace {

// Connections are named by numbers here; the value is what the server would
// close.
using Slots = http::ConnectionSlots<int, std::string>;

TEST(ConnectionSlots, AtTheLimitTheLongestIdleMakesRoomAndWithoutOneTheNewcomerGoes) {
  Slots slots(3);
  std::optional<std::string> evicted;
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(slots.admit(i, "c" + std::to_string(i), evicted));
  EXPECT_FALSE(evicted);

  // Nobody waits for a request: a fourth connection is turned away.
  EXPECT_FALSE(slots.admit(4, "c4", evicted));
  EXPECT_FALSE(evicted);
  EXPECT_EQ(slots.size(), 3u);

  // 2 went idle before 3; 1 went idle first but is busy again.
  slots.idle(1);
  slots.idle(2);
  slots.idle(3);
  slots.busy(1);
  slots.idle(2);  // idle again while idle keeps its place
  ASSERT_TRUE(slots.admit(4, "c4", evicted));
  EXPECT_EQ(evicted, "c2");
  // Until its owner has closed it, the one given up is not chosen again.
  evicted.reset();
  ASSERT_TRUE(slots.admit(5, "c5", evicted));
  EXPECT_EQ(evicted, "c3");
  evicted.reset();
  EXPECT_FALSE(slots.admit(6, "c6", evicted)) << "none is idle any more";

  // Closed connections go, and one that closed while idle leaves the order.
  EXPECT_TRUE(slots.remove(2));
  EXPECT_TRUE(slots.remove(3));
  EXPECT_FALSE(slots.remove(2));
  slots.idle(4);
  slots.remove(4);
  EXPECT_EQ(slots.size(), 2u);
  ASSERT_TRUE(slots.admit(6, "c6", evicted));
  EXPECT_FALSE(evicted) << "below the limit nothing is given up";
  EXPECT_FALSE(slots.admit(7, "c7", evicted));
  EXPECT_FALSE(evicted);
}

TEST(ConnectionSlots, TheLimitLeavesDescriptorsForFiles) {
  const struct {
    std::size_t descriptors, connections;
  } cases[] = {
      {1024, (1024 - http::kReservedDescriptors) / 2},
      {20000, (20000 - http::kReservedDescriptors) / 2},
      {100, 25},  // too few to reserve anything: a quarter
      {2, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(http::connectionLimitFor(c.descriptors), c.connections) << c.descriptors;
}

}  // namespace
}  // namespace lumakor

// Which connection makes room for a new one: the longest-idle of the new one's address when
// that address is at its cap, else the longest-idle of all when the host is full; never a busy
// one, and a trusted address has no cap of its own.
#include "platform/http/connection_table.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

using Admission = ConnectionTable::Admission;

// Opens connection `id` from `address` and lets it finish a request, so that it waits idle.
void openIdle(ConnectionTable& table, uint64_t id, const std::string& address) {
  ASSERT_TRUE(table.admit(id, address, false).admitted);
  table.setIdle(id, true);
}

TEST(ConnectionTable, AnAddressAtItsCapGivesUpItsOwnLongestIdleConnection) {
  ConnectionTable table(100, 3);
  openIdle(table, 1, "10.0.0.9");  // idle the longest, but of another address
  openIdle(table, 2, "10.0.0.1");
  openIdle(table, 3, "10.0.0.1");
  ASSERT_TRUE(table.admit(4, "10.0.0.1", false).admitted);  // busy: reading its first request
  table.setIdle(3, false);                                  // 3 reads its next request
  table.setIdle(3, true);                                   // and waits again: now after 2

  Admission fourth = table.admit(5, "10.0.0.1", false);
  EXPECT_TRUE(fourth.admitted);
  EXPECT_EQ(fourth.shed, 2u);
  table.remove(2);
  // 3, 4, 5 open; 3 is the only idle one of the address.
  EXPECT_EQ(table.admit(6, "10.0.0.1", false).shed, 3u);
  table.remove(3);
  // 4, 5, 6 are busy: a new connection of the address has no place and is not admitted.
  Admission refused = table.admit(7, "10.0.0.1", false);
  EXPECT_FALSE(refused.admitted);
  EXPECT_FALSE(refused.shed);
  // Other addresses, and an exempt one, are not held by that cap.
  EXPECT_TRUE(table.admit(8, "10.0.0.2", false).admitted);
  for (uint64_t id = 9; id < 15; ++id) {
    Admission proxied = table.admit(id, "10.0.0.254", true);
    EXPECT_TRUE(proxied.admitted);
    EXPECT_FALSE(proxied.shed);
  }
}

TEST(ConnectionTable, AFullHostGivesUpItsLongestIdleConnectionOrWaits) {
  ConnectionTable table(3, 100);
  openIdle(table, 1, "10.0.0.1");
  openIdle(table, 2, "10.0.0.2");
  ASSERT_TRUE(table.admit(3, "10.0.0.3", false).admitted);
  EXPECT_FALSE(table.full()) << "idle connections can make room";

  Admission fourth = table.admit(4, "10.0.0.4", false);
  EXPECT_EQ(fourth.shed, 1u);
  // 1 is closing: it no longer counts, and is not chosen twice.
  EXPECT_EQ(table.counted(), 3u);
  EXPECT_EQ(table.admit(5, "10.0.0.5", false).shed, 2u);
  table.remove(1);
  table.remove(2);
  EXPECT_TRUE(table.full()) << "3, 4, 5 are busy";

  // A connection going idle makes the host take new ones again; one chosen to close that was
  // busy again by the time it heard stays and counts.
  table.setIdle(4, true);
  EXPECT_FALSE(table.full());
  EXPECT_EQ(table.admit(6, "10.0.0.6", false).shed, 4u);
  table.setIdle(4, false);
  EXPECT_EQ(table.counted(), 4u);
  EXPECT_TRUE(table.full());
  table.remove(4);
  table.remove(99);  // unknown ids are ignored
  table.setIdle(99, true);
  EXPECT_EQ(table.counted(), 3u);
}

}  // namespace
}  // namespace orvo

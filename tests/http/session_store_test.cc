// Sessions: ids, reuse, expiry by idle time (on a clock the test moves), leases that keep a
// session alive, and the session cookie.
#include "platform/http/session_store.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <thread>

namespace orvo {
namespace {

using namespace std::chrono_literals;

// Runs a SessionStore on a clock that is a plain variable, so a test makes hours pass by adding to
// `now`. A test takes a lease, works on the session through it and ends it by leaving a scope or
// resetting an optional; a temporary lease, as in `store.acquire("").id()`, ends with its
// statement. What the store kept then shows in `size()` or by acquiring the id again. The later
// tests need no fixture: they cap the store, or check HostSession, ids and cookie text alone.
class SessionStoreTest : public ::testing::Test {
 protected:
  SessionStore::Clock::time_point now = SessionStore::Clock::time_point() + 1h;
  // Reads `now` at each call through `this`, so a change to it counts at once; `now` is declared
  // first because members are initialised in that order.
  SessionStore store{20min, [this] { return now; }};
};

TEST_F(SessionStoreTest, KnownIdGivesTheSameSessionUnknownIdANewOne) {
  std::string id;
  {
    // The block ends this lease before the id is acquired again: a second lease on a session waits
    // for the first, and on one thread that wait would block the test.
    SessionStore::Lease lease = store.acquire("");
    EXPECT_TRUE(lease.isNew());
    lease.session()->set("user", Variant("x"));
    id = lease.id();
  }
  SessionStore::Lease again = store.acquire(id);
  EXPECT_FALSE(again.isNew());
  EXPECT_EQ(again.id(), id);
  EXPECT_EQ(again.session()->get("USER").str(), "x");

  // An id of the right length that the store never gave out is not adopted; the visitor gets a
  // fresh id and an empty session.
  SessionStore::Lease other = store.acquire(std::string(32, '0'));
  EXPECT_TRUE(other.isNew());
  EXPECT_NE(other.id(), std::string(32, '0'));
  EXPECT_TRUE(other.session()->get("user").isEmpty());
}

TEST_F(SessionStoreTest, IdleSessionExpiresAfterTheTimeoutAndIsDropped) {
  std::string id = store.acquire("").id();
  now += 19min;
  EXPECT_FALSE(store.acquire(id).isNew()) << "used again within the timeout";
  // Now 38 minutes after the start, past the 20-minute timeout, but only 19 after the last use.
  now += 19min;
  EXPECT_FALSE(store.acquire(id).isNew()) << "the idle time counts from the last use";
  // Exactly the timeout: an idle time equal to it already counts as expired.
  now += 20min;
  SessionStore::Lease expired = store.acquire(id);
  EXPECT_TRUE(expired.isNew());
  EXPECT_NE(expired.id(), id);
  EXPECT_EQ(store.size(), 1u) << "the expired session is gone";
}

TEST_F(SessionStoreTest, SessionWithARunningPageDoesNotExpire) {
  std::optional<SessionStore::Lease> running(store.acquire(""));
  std::string id = running->id();
  now += 2h;
  store.acquire("");  // a sweep of the table while the page runs
  EXPECT_EQ(store.size(), 2u);
  running.reset();  // the page ends: the idle time starts now
  now += 19min;
  EXPECT_FALSE(store.acquire(id).isNew());
}

TEST_F(SessionStoreTest, ExpiredSessionsOfOtherVisitorsAreSweptAway) {
  for (int i = 0; i < 5; ++i) store.acquire("");
  EXPECT_EQ(store.size(), 5u);
  now += 21min;
  // The acquire itself sweeps: five sessions idle for 21 minutes go and one new one stays.
  store.acquire("");
  EXPECT_EQ(store.size(), 1u);
}

TEST_F(SessionStoreTest, DiscardedNewSessionIsDroppedWhenItsPageEnds) {
  std::string id;
  {
    SessionStore::Lease lease = store.acquire("");
    id = lease.id();
    lease.discard();
  }
  EXPECT_EQ(store.size(), 0u);
  EXPECT_TRUE(store.acquire(id).isNew());
}

TEST_F(SessionStoreTest, DiscardKeepsASessionWhoseOtherPageWaits) {
  std::optional<SessionStore::Lease> first(store.acquire(""));
  std::string id = first->id();
  first->session()->set("pass", Variant("x"));
  first.reset();
  std::optional<SessionStore::Lease> running(store.acquire(id));
  std::thread second([&] {
    SessionStore::Lease waiting = store.acquire(id);  // waits for `running`
    EXPECT_EQ(waiting.session()->get("pass").str(), "x");
  });
  while (store.pagesOf(id) < 2) std::this_thread::yield();  // `second` is waiting now
  // Comes only after both pages are counted; earlier, the session could be dropped before the
  // second page asked for it, and that page would find no `pass`.
  running->discard();
  running.reset();
  // Joined before the size is checked, since the thread uses `store` and `id` by reference.
  second.join();
  EXPECT_EQ(store.size(), 1u) << "the waiting page had the session, so it stays";
}

TEST_F(SessionStoreTest, AnUnlistedSessionEntersTheStoreOnlyWhenAdmitted) {
  {
    SessionStore::Lease dropped = store.acquireUnlisted("");
    EXPECT_TRUE(dropped.isNew());
    EXPECT_TRUE(dropped.unlisted());
    EXPECT_EQ(dropped.id(), "");
    dropped.session()->set("forbid", Variant("x"));
    EXPECT_EQ(store.size(), 0u) << "not in the store while unlisted";
  }
  EXPECT_EQ(store.size(), 0u) << "an unlisted session goes with its lease";

  std::string id;
  {
    SessionStore::Lease kept = store.acquireUnlisted(std::string(32, 'f'));  // unknown id
    ASSERT_TRUE(kept.unlisted());
    kept.session()->set("pass", Variant("pw"));
    // Admitting gives the session an id, stores it and turns the lease into a listed one in place,
    // so `kept` stays usable.
    id = store.admit(kept);
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(kept.id(), id);
    EXPECT_FALSE(kept.unlisted());
    EXPECT_EQ(store.admit(kept), id) << "admitting twice changes nothing";
    EXPECT_TRUE(store.holds(id));
  }
  SessionStore::Lease again = store.acquireUnlisted(id);
  EXPECT_FALSE(again.isNew());
  EXPECT_FALSE(again.unlisted());
  EXPECT_EQ(again.session()->get("pass").str(), "pw") << "the values went into the store";
}

TEST_F(SessionStoreTest, RenewingAnUnlistedSessionAdmitsIt) {
  std::string id;
  {
    SessionStore::Lease lease = store.acquireUnlisted("");
    id = store.renew(lease);
  }
  EXPECT_EQ(store.size(), 1u);
  EXPECT_FALSE(store.acquireUnlisted(id).isNew());
}

TEST_F(SessionStoreTest, AnExpiredIdGivesAnUnlistedSession) {
  std::string id = store.acquire("").id();
  now += 21min;
  SessionStore::Lease lease = store.acquireUnlisted(id);
  EXPECT_TRUE(lease.unlisted());
  EXPECT_EQ(store.size(), 0u) << "the expired session was dropped";
}

TEST(SessionCapTest, TheLeastRecentlyUsedIdleSessionGoesFirst) {
  auto now = SessionStore::Clock::time_point() + 1h;
  SessionStore store(
      20min, [&] { return now; }, 3);
  // `now` never moves in this test, so the order of use must come from the calls, not from the
  // times.
  std::string a = store.acquire("").id(), b = store.acquire("").id(), c = store.acquire("").id();
  EXPECT_FALSE(store.acquire(a).isNew()) << "a is now the most recently used";
  std::optional<SessionStore::Lease> runningB(store.acquire(b));
  std::string d = store.acquire("").id();  // c goes: b runs a page, a was used after c
  EXPECT_EQ(store.size(), 3u);
  // This makes a new session in a full store, so another has to go; `runningB` still protects b.
  EXPECT_TRUE(store.acquire(c).isNew()) << "c was dropped";
  runningB.reset();
  EXPECT_FALSE(store.acquire(b).isNew()) << "a session with a running page is never dropped";
  EXPECT_LE(store.size(), 3u);
}

TEST(SessionCapTest, AdmittingIntoAFullStoreDropsTheLeastRecentlyUsed) {
  auto now = SessionStore::Clock::time_point() + 1h;
  SessionStore store(
      20min, [&] { return now; }, 2);
  std::string a = store.acquire("").id(), b = store.acquire("").id();
  EXPECT_FALSE(store.acquire(a).isNew());
  std::string c;
  {
    SessionStore::Lease lease = store.acquireUnlisted("");
    EXPECT_EQ(store.size(), 2u) << "an unlisted session takes no place";
    c = store.admit(lease);
  }
  EXPECT_EQ(store.size(), 2u);
  EXPECT_FALSE(store.acquire(c).isNew());
  EXPECT_FALSE(store.acquire(a).isNew());
  // Asked last, because acquiring the dropped b creates a session and pushes out another: asked
  // earlier, it could have removed a or c.
  EXPECT_TRUE(store.acquire(b).isNew()) << "b was the least recently used";
}

TEST(HostSessionTest, RemembersWhichKeysWereEverSet) {
  const std::vector<std::string> binding = {"System_pass", "forbid"};
  HostSession session;
  EXPECT_TRUE(session.setOnly(binding)) << "never written";
  session.set("SYSTEM_PASS", Variant("pw"));
  session.set("forbid", Variant("drop"));
  EXPECT_TRUE(session.setOnly(binding));
  session.set("pass", Variant(""));  // a logout writes an empty value: still a write
  EXPECT_FALSE(session.setOnly(binding));
  EXPECT_FALSE(session.setOnly({}));
}

TEST(SessionIdTest, IsThirtyTwoHexDigitsAndDiffersEveryTime) {
  std::set<std::string> ids;
  for (int i = 0; i < 100; ++i) {
    std::string id = newSessionId();
    ASSERT_EQ(id.size(), 32u);
    ASSERT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    ids.insert(id);
  }
  // The set drops duplicates, so 100 entries mean 100 different ids.
  EXPECT_EQ(ids.size(), 100u);
}

TEST(SessionCookieTest, ValueIsFoundByExactName) {
  struct Case {
    const char* header;
    const char* value;
  } cases[] = {
      {"ORVOSESSID=abc", "abc"},
      {"a=1; ORVOSESSID=abc; b=2", "abc"},
      {"a=1;ORVOSESSID=abc ", "abc"},
      {"XORVOSESSID=abc", ""},
      {"orvosessid=abc", ""},
      {"ORVOSESSID", ""},
      {"", ""},
      {"ORVOSESSID=; b=2", ""},
  };
  // The name must match whole and in case, a blank after the value is cut, and a missing cookie
  // reads the same as an empty one.
  for (const Case& c : cases) {
    EXPECT_EQ(cookieValue(c.header, kSessionCookieName), c.value) << c.header;
  }
  EXPECT_EQ(sessionCookie("0123"), "ORVOSESSID=0123; Path=/; HttpOnly; SameSite=Strict");
}

}  // namespace
}  // namespace orvo

// Reads on connections of their own: rows come back on the caller's loop, a failed statement and
// a pool without readers report failure, and a stopped pool runs nothing more.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "readPool.h"

using corvane::store::ReadPool;
using corvane::store::Rows;
using corvane::store::Store;

namespace {

// The owner store and every pool in the tests open the same directory, so the two rows inserted
// here, created 1 and 2, are what the readers find. Members go in reverse order: the store closes
// before the temporary directory is removed.
class ReadPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QString why;
    ASSERT_TRUE(owner.open(dir.path(), {}, &why)) << why.toStdString();
    ASSERT_TRUE(owner.run("INSERT INTO news (news_id, title, body, created) VALUES (?, ?, ?, ?)", {"n1", "First", "b", 1}));
    ASSERT_TRUE(owner.run("INSERT INTO news (news_id, title, body, created) VALUES (?, ?, ?, ?)", {"n2", "Second", "b", 2}));
  }
  // Runs the loop until `done` holds or five seconds pass.
  static bool spin(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so an answer that lands in the last pass before the time
    // runs out still counts.
    return done();
  }
  QTemporaryDir dir;
  Store owner;
  QObject context;
};

}  // namespace

TEST_F(ReadPoolTest, ReadsComeBackOnTheLoopWithTheirRows) {
  ReadPool pool;
  QString why;
  ASSERT_TRUE(pool.start(dir.path(), {}, 3, &why)) << why.toStdString();
  EXPECT_EQ(pool.size(), 3);
  const Qt::HANDLE loop = QThread::currentThreadId();
  // Sized before the first read and filled by index, since three readers may finish in any order.
  std::vector<Rows> got(12);
  int answered = 0;
  bool onLoop = true;
  for (int i = 0; i < 12; ++i)
    pool.select("SELECT title FROM news WHERE created >= ? ORDER BY created", {i % 3}, &context, [&, i](const Rows& rows) {
      onLoop = onLoop && QThread::currentThreadId() == loop;
      got[size_t(i)] = rows;
      ++answered;
    });
  ASSERT_TRUE(spin([&] { return answered == 12; }));
  EXPECT_TRUE(onLoop);
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(got[size_t(i)].ok);
    // The bound is i % 3: from 0 or 1 both rows qualify, from 2 just the one created at 2. Sorted
    // by created, "Second" is last in each case.
    const int expected = i % 3 == 0 ? 2 : i % 3 == 1 ? 2 : 1;
    ASSERT_EQ(got[size_t(i)].rows.size(), expected) << i;
    EXPECT_EQ(got[size_t(i)].rows.last().at(0).toString(), "Second");
  }
  // A write committed on the owner's connection is seen by the next read.
  ASSERT_TRUE(owner.run("UPDATE news SET title = ? WHERE news_id = ?", {"Changed", "n2"}));
  Rows after;
  pool.select("SELECT title FROM news WHERE news_id = ?", {"n2"}, &context, [&](const Rows& rows) { after = rows; });
  // The wait is on ok and not on a counter, so a failed read shows up as a wait that runs out
  // after five seconds.
  ASSERT_TRUE(spin([&] { return after.ok; }));
  EXPECT_EQ(after.rows.at(0).at(0).toString(), "Changed");
}

TEST_F(ReadPoolTest, FailuresAreReportedAsFailedReads) {
  ReadPool pool;
  QString why;
  ASSERT_TRUE(pool.start(dir.path(), {}, 1, &why));
  int answered = 0;
  // Starts as a success, so the false checked below can only have come from the callback.
  Rows bad{true, {}};
  pool.select("SELECT nothing FROM no_such_table", {}, &context, [&](const Rows& rows) {
    bad = rows;
    ++answered;
  });
  ASSERT_TRUE(spin([&] { return answered == 1; }));
  EXPECT_FALSE(bad.ok);

  // After the stop a new read still gets its callback, with ok false, so a caller is not left
  // waiting.
  pool.stop();
  Rows none{true, {}};
  pool.select("SELECT title FROM news", {}, &context, [&](const Rows& rows) {
    none = rows;
    ++answered;
  });
  ASSERT_TRUE(spin([&] { return answered == 2; }));
  EXPECT_FALSE(none.ok) << "a pool without readers fails the read";

  ReadPool broken;
  // A database that can't be reached makes start itself fail: it gives a reason and leaves no
  // readers behind.
  EXPECT_FALSE(broken.start(dir.path(), "postgresql://nobody@localhost:1/none", 2, &why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_EQ(broken.size(), 0);
}

TEST_F(ReadPoolTest, StoppingDropsTheQueuedReads) {
  // Declared outside the block because the callbacks hold a reference to it and one may still run
  // after the pool is gone.
  int answered = 0;
  {
    ReadPool pool;
    QString why;
    ASSERT_TRUE(pool.start(dir.path(), {}, 1, &why));
    // The one reader is busy with a long read while fifty more wait behind it.
    pool.select("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000000) SELECT count(*) FROM c", {},
                &context, [&](const Rows&) { ++answered; });
    for (int i = 0; i < 50; ++i) pool.select("SELECT title FROM news", {}, &context, [&](const Rows&) { ++answered; });
    pool.stop();
  }
  // A few passes of the loop give any answer already posted the chance to arrive before the count
  // is checked.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_LE(answered, 1) << "only the read under way may still land";
}

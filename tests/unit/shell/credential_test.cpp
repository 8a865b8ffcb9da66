/*
 * Checks the password calls against a running Secret Service: saving, replacing, removing, and
 * moving an older plain file into the store. Requests are queued and answered later through the
 * event loop, so tests either use credentialWait, which returns the answer directly, or make the
 * calls themselves and spin until the callbacks have run. The fixture sets the folder and service
 * name before each test and removes the entry before resetting them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "credentialWait.h"
#include "src/com/saveTable.h"

// These run against the Secret Service that tools/run-tests starts (gnome-keyring in a
// private D-Bus session). Each test uses a service name of its own.
namespace {
class Credential : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, so nothing is tried without a session bus.
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        << "run through tools/run-tests: it provides the Secret Service";
    ASSERT_TRUE(dir_.isValid());
    saveTable::setFolder(dir_.path());
    // The process id and a random number keep entries apart between tests and between test
    // programs that share one keyring.
    saveTable::setCredentialService(QStringLiteral("corvane-test-%1-%2")
                                        .arg(QCoreApplication::applicationPid())
                                        .arg(QRandomGenerator::global()->generate()));
  }
  void TearDown() override {
    credentialWait::save(QVariant());
    saveTable::setCredentialService(QString());
    saveTable::setFolder(QString());
  }
  QString plainPath() const { return QDir(dir_.path()).filePath(saveTable::fileNameFor(QStringLiteral("pwd.json"))); }
  // Puts a password file in place directly, as saveTable refuses to write this name. The file is
  // flushed and closed when f goes out of scope.
  void writePlain(const QByteArray& bytes) {
    QFile f(plainPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Drops storeAnswered, so a silent store looks the same as no password; tests that care about
  // the difference call read() themselves.
  static QVariant stored() { return credentialWait::read().password; }
  QTemporaryDir dir_;
};
}  // namespace

TEST_F(Credential, StoresReplacesAndRemovesThePassword) {
  EXPECT_FALSE(stored().isValid());
  EXPECT_TRUE(credentialWait::read().storeAnswered);
  ASSERT_TRUE(credentialWait::save(QStringLiteral("s3cret pass")));
  EXPECT_EQ(stored().toString(), QStringLiteral("s3cret pass"));
  ASSERT_TRUE(credentialWait::save(QStringLiteral("n3w-ünï")));
  EXPECT_EQ(stored().toString(), QStringLiteral("n3w-ünï"));
  ASSERT_TRUE(credentialWait::save(QVariant()));
  EXPECT_FALSE(stored().isValid());
  // Removing what is not there is harmless.
  EXPECT_TRUE(credentialWait::save(QVariant()));
  // Nothing of it ever reached the data folder.
  EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

TEST_F(Credential, CallsRunInTheOrderMadeAndAnswerOnlyLater) {
  QStringList seen;
  // The tag is copied because readInto returns before the callback runs, while seen is shared so
  // that all answers land in one list.
  auto readInto = [&seen](const QString& tag) {
    saveTable::loadCredential(QStringLiteral("pwd.json"), [&seen, tag](const saveTable::CredentialRead& r) {
      seen << tag + QLatin1Char('=') + (r.password.isValid() ? r.password.toString() : QStringLiteral("none"));
    });
  };
  // Nobody waits in between: a logout right after a login, a read right after each.
  saveTable::saveCredential(QStringLiteral("first"), QStringLiteral("pwd.json"), [&seen](bool ok) { seen << (ok ? "saved" : "lost"); });
  readInto("a");
  saveTable::saveCredential(QStringLiteral("second"), QStringLiteral("pwd.json"));
  readInto("b");
  saveTable::saveCredential(QVariant(), QStringLiteral("pwd.json"));
  readInto("c");
  EXPECT_TRUE(seen.isEmpty()) << "no answer inside a call";
  // Four answers are due: one from the first save and three from the reads. The other two saves
  // pass no callback.
  ASSERT_TRUE(credentialWait::spinUntil([&] { return seen.size() == 4; }));
  // Each read must see the save made just before it, not the final state, which would give "none"
  // three times.
  EXPECT_EQ(seen, (QStringList{"saved", "a=first", "b=second", "c=none"}));
}

TEST_F(Credential, APlainPasswordOfAnEarlierVersionMovesIntoTheStore) {
  writePlain("[\"old-pass1\"]");
  EXPECT_EQ(stored().toString(), QStringLiteral("old-pass1"));
  // The read answers before the move is finished, so the removal of the file has to be waited for.
  EXPECT_TRUE(credentialWait::spinUntil([&] { return !QFile::exists(plainPath()); }));
  // Read again: now from the protected store alone.
  EXPECT_EQ(stored().toString(), QStringLiteral("old-pass1"));
}

TEST_F(Credential, TheMoveOfAPlainPasswordComesBeforeALogoutAskedRightAfterTheRead) {
  writePlain("[\"old-pass1\"]");
  QVariant first;
  bool removed = false;
  saveTable::loadCredential(QStringLiteral("pwd.json"), [&](const saveTable::CredentialRead& r) { first = r.password; });
  // Asked before the read has answered, so the move that the read starts must still take its place
  // ahead of this removal.
  saveTable::saveCredential(QVariant(), QStringLiteral("pwd.json"), [&](bool) { removed = true; });
  ASSERT_TRUE(credentialWait::spinUntil([&] { return removed; }));
  EXPECT_EQ(first.toString(), QStringLiteral("old-pass1"));
  EXPECT_FALSE(stored().isValid()) << "the move must not bring the password back after the logout";
  EXPECT_FALSE(QFile::exists(plainPath()));
}

TEST_F(Credential, APlainCopyNeverOutlivesANewOrRemovedPassword) {
  writePlain("[\"old-pass1\"]");
  ASSERT_TRUE(credentialWait::save(QStringLiteral("fresh-2")));
  // If the old file stayed, a later read could find it and bring back a password already replaced.
  EXPECT_FALSE(QFile::exists(plainPath()));
  EXPECT_EQ(stored().toString(), QStringLiteral("fresh-2"));

  writePlain("[\"old-pass1\"]");
  ASSERT_TRUE(credentialWait::save(QVariant()));
  EXPECT_FALSE(QFile::exists(plainPath()));
  EXPECT_FALSE(stored().isValid());
}

TEST_F(Credential, APlainValueThatIsNoTextIsNoPassword) {
  // Well-formed, but the element is a number; it must not be turned into the text "12345678".
  writePlain("[12345678]");
  EXPECT_FALSE(stored().isValid());
  writePlain("garbage");
  EXPECT_FALSE(stored().isValid());
}

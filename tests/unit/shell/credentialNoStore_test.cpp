/*
 * Checks what happens to a password when no credential store can answer: it is kept in memory for
 * the run, reported as not stored, and not written to disk. The environment prepares the bus
 * before the first test, and the fixture then gives each test a fresh folder and service name.
 * Tests save and read through credentialWait, where saving an invalid QVariant means removal.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "busWithoutServices.h"
#include "credentialWait.h"
#include "src/com/saveTable.h"

// A device without a protected credential store: this program runs on a D-Bus session
// of its own on which no Secret Service can start.
namespace {
// The variable exists only so that registration happens during static initialization, before the
// tests run; GoogleTest owns and deletes the environment.
[[maybe_unused]] ::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new BusWithoutServicesEnvironment);

class CredentialWithoutStore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    saveTable::setFolder(dir_.path());
    saveTable::setCredentialService(QStringLiteral("corvane-nostore-%1").arg(++serial_));
  }
  void TearDown() override {
    // Removal comes first, while this test's service name and folder are still set.
    credentialWait::save(QVariant());
    saveTable::setCredentialService(QString());
    saveTable::setFolder(QString());
  }
  QString plainPath() const { return QDir(dir_.path()).filePath(saveTable::fileNameFor(QStringLiteral("pwd.json"))); }
  QTemporaryDir dir_;
  static inline int serial_ = 0;
};
}  // namespace

TEST_F(CredentialWithoutStore, APasswordIsKeptForThisRunOnlyAndSaysSo) {
  saveTable::CredentialRead r = credentialWait::read();
  EXPECT_FALSE(r.storeAnswered);
  EXPECT_FALSE(r.password.isValid());
  EXPECT_FALSE(credentialWait::save(QStringLiteral("pass1234"))) << "the store did not take it";
  r = credentialWait::read();
  EXPECT_FALSE(r.storeAnswered);
  EXPECT_EQ(r.password.toString(), "pass1234") << "the automatic login of this run still finds it";
  EXPECT_TRUE(QDir(dir_.path()).isEmpty()) << "and it never lands in the clear";
  credentialWait::save(QVariant());
  EXPECT_FALSE(credentialWait::read().password.isValid());
}

TEST_F(CredentialWithoutStore, APlainPasswordOfAnEarlierVersionStaysWhileTheStoreCannotTakeIt) {
  QFile f(plainPath());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[\"old-pass1\"]");
  // Closing flushes the text to disk before the read below looks for it.
  f.close();
  const saveTable::CredentialRead r = credentialWait::read();
  EXPECT_EQ(r.password.toString(), "old-pass1");
  EXPECT_FALSE(r.storeAnswered);
  // The file is still the only lasting copy, so it must survive until a store has accepted the
  // password.
  EXPECT_TRUE(QFile::exists(plainPath()));
  // A logout takes it away all the same.
  credentialWait::save(QVariant());
  EXPECT_FALSE(QFile::exists(plainPath()));
  EXPECT_FALSE(credentialWait::read().password.isValid());
}

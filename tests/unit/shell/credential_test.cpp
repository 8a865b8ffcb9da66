#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "src/com/saveTable.h"

// These run against the Secret Service that tools/run-tests starts (gnome-keyring in a
// private D-Bus session). Each test uses a service name of its own.
namespace {
class Credential : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        << "run through tools/run-tests: it provides the Secret Service";
    ASSERT_TRUE(dir_.isValid());
    saveTable::setFolder(dir_.path());
    saveTable::setCredentialService(QStringLiteral("corvane-test-%1-%2")
                                        .arg(QCoreApplication::applicationPid())
                                        .arg(QRandomGenerator::global()->generate()));
  }
  void TearDown() override {
    saveTable::saveCredential(QVariant(), QStringLiteral("pwd.json"));
    saveTable::setCredentialService(QString());
    saveTable::setFolder(QString());
  }
  QString plainPath() const { return QDir(dir_.path()).filePath(saveTable::fileNameFor(QStringLiteral("pwd.json"))); }
  void writePlain(const QByteArray& bytes) {
    QFile f(plainPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QTemporaryDir dir_;
};
}  // namespace

TEST_F(Credential, StoresReplacesAndRemovesThePassword) {
  EXPECT_FALSE(saveTable::loadCredential(QStringLiteral("pwd.json")).isValid());
  ASSERT_TRUE(saveTable::saveCredential(QStringLiteral("s3cret pass"), QStringLiteral("pwd.json")));
  EXPECT_EQ(saveTable::loadCredential(QStringLiteral("pwd.json")).toString(), QStringLiteral("s3cret pass"));
  ASSERT_TRUE(saveTable::saveCredential(QStringLiteral("n3w-ünï"), QStringLiteral("pwd.json")));
  EXPECT_EQ(saveTable::loadCredential(QStringLiteral("pwd.json")).toString(), QStringLiteral("n3w-ünï"));
  ASSERT_TRUE(saveTable::saveCredential(QVariant(), QStringLiteral("pwd.json")));
  EXPECT_FALSE(saveTable::loadCredential(QStringLiteral("pwd.json")).isValid());
  // Removing what is not there is harmless.
  EXPECT_TRUE(saveTable::saveCredential(QVariant(), QStringLiteral("pwd.json")));
  // Nothing of it ever reached the data folder.
  EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

TEST_F(Credential, APlainPasswordOfAnEarlierVersionMovesIntoTheStore) {
  writePlain("[\"old-pass1\"]");
  EXPECT_EQ(saveTable::loadCredential(QStringLiteral("pwd.json")).toString(), QStringLiteral("old-pass1"));
  EXPECT_FALSE(QFile::exists(plainPath()));
  // Read again: now from the protected store alone.
  EXPECT_EQ(saveTable::loadCredential(QStringLiteral("pwd.json")).toString(), QStringLiteral("old-pass1"));
}

TEST_F(Credential, APlainCopyNeverOutlivesANewOrRemovedPassword) {
  writePlain("[\"old-pass1\"]");
  ASSERT_TRUE(saveTable::saveCredential(QStringLiteral("fresh-2"), QStringLiteral("pwd.json")));
  EXPECT_FALSE(QFile::exists(plainPath()));
  EXPECT_EQ(saveTable::loadCredential(QStringLiteral("pwd.json")).toString(), QStringLiteral("fresh-2"));

  writePlain("[\"old-pass1\"]");
  ASSERT_TRUE(saveTable::saveCredential(QVariant(), QStringLiteral("pwd.json")));
  EXPECT_FALSE(QFile::exists(plainPath()));
  EXPECT_FALSE(saveTable::loadCredential(QStringLiteral("pwd.json")).isValid());
}

TEST_F(Credential, APlainValueThatIsNoTextIsNoPassword) {
  writePlain("[12345678]");
  EXPECT_FALSE(saveTable::loadCredential(QStringLiteral("pwd.json")).isValid());
  writePlain("garbage");
  EXPECT_FALSE(saveTable::loadCredential(QStringLiteral("pwd.json")).isValid());
}

#include "src/com/saveTable.h"

#include "src/com/storedNames.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>
#include <memory>
#include <qt6keychain/keychain.h>

#include "config.h"

namespace saveTable {

namespace {
QString& folderOverride() {
  static QString path;
  return path;
}
QString& serviceOverride() {
  static QString service;
  return service;
}

// Names that never go to a plain file: they are credentials.
bool isCredentialName(const QString& name) { return name == stored::kPassword; }

bool plainChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
}

// A file name longer than this gets a hash instead of its escaped text.
constexpr int kMaxEncoded = 200;

QString pathFor(const QString& name) { return QDir(folder()).filePath(fileNameFor(name)); }

bool finiteNumbers(const QJsonValue& v) {
  if (v.isDouble()) return std::isfinite(v.toDouble());
  if (v.isArray()) {
    for (const QJsonValue& e : v.toArray())
      if (!finiteNumbers(e)) return false;
  }
  if (v.isObject()) {
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
      if (!finiteNumbers(it.value())) return false;
  }
  return true;
}

bool removePlain(const QString& name) {
  const QString path = pathFor(name);
  if (!QFile::exists(path)) return true;
  if (QFile::remove(path)) return true;
  qWarning().noquote() << "Corvane: cannot remove the stored value" << name;
  return false;
}

// Runs a keychain job to its end on a local loop; the store's jobs are asynchronous.
bool runJob(QKeychain::Job* job) {
  if (!QCoreApplication::instance()) {
    qWarning().noquote() << "Corvane: the protected credential store needs a running application";
    return false;
  }
  bool done = false;
  QEventLoop loop;
  QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
    done = true;
    loop.quit();
  });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  job->start();
  if (!done) {
    guard.start(30000);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  if (!done) {
    qWarning().noquote() << "Corvane: the protected credential store did not answer";
    return false;
  }
  return true;
}

enum class ReadResult { Found, Absent, Failed };

ReadResult readSecret(const QString& name, QString* out) {
  auto job = std::make_unique<QKeychain::ReadPasswordJob>(credentialService());
  job->setAutoDelete(false);
  job->setKey(name);
  if (!runJob(job.get())) return ReadResult::Failed;
  if (job->error() == QKeychain::EntryNotFound) return ReadResult::Absent;
  if (job->error() != QKeychain::NoError) {
    qWarning().noquote() << "Corvane: cannot read" << name
                         << "from the protected credential store:" << job->errorString();
    return ReadResult::Failed;
  }
  *out = job->textData();
  return ReadResult::Found;
}

bool writeSecret(const QString& name, const QString& secret) {
  auto job = std::make_unique<QKeychain::WritePasswordJob>(credentialService());
  job->setAutoDelete(false);
  job->setKey(name);
  job->setTextData(secret);
  if (!runJob(job.get())) return false;
  if (job->error() != QKeychain::NoError) {
    qWarning().noquote() << "Corvane: cannot write" << name
                         << "to the protected credential store:" << job->errorString();
    return false;
  }
  return true;
}

bool deleteSecret(const QString& name) {
  auto job = std::make_unique<QKeychain::DeletePasswordJob>(credentialService());
  job->setAutoDelete(false);
  job->setKey(name);
  if (!runJob(job.get())) return false;
  if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
    qWarning().noquote() << "Corvane: cannot remove" << name
                         << "from the protected credential store:" << job->errorString();
    return false;
  }
  return true;
}

// A plain value left by an earlier version, read without the credential guard.
QVariant loadPlain(const QString& name) { return loadTable(name); }
}  // namespace

QString folder() {
  if (!folderOverride().isEmpty()) return folderOverride();
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void setFolder(const QString& path) { folderOverride() = path; }

QString credentialService() {
  if (!serviceOverride().isEmpty()) return serviceOverride();
  return QString::fromLatin1(config::kBuild.packageId);
}

void setCredentialService(const QString& service) { serviceOverride() = service; }

QString fileNameFor(const QString& name) {
  // Lower-case letters, digits, "-", "_" and inner dots stay; every other byte becomes
  // %XX (upper-case hex), so "/" and "\" never reach the file system, upper and lower
  // case stay apart where the file system folds them, and the "v-" prefix keeps "."
  // and ".." and device names out.
  const QByteArray utf8 = name.toUtf8();
  QString out = QStringLiteral("v-");
  for (qsizetype i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    const bool lastDot = c == '.' && i == utf8.size() - 1;
    if (plainChar(c) && !lastDot) {
      out += QLatin1Char(c);
    } else {
      out += QStringLiteral("%%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0')).toUpper();
    }
  }
  if (out.size() > kMaxEncoded)
    out = QStringLiteral("h-") +
          QString::fromLatin1(QCryptographicHash::hash(utf8, QCryptographicHash::Sha256).toHex());
  return out;
}

bool saveTable(const QVariant& value, const QString& name) {
  if (!value.isValid() || value.isNull()) return removePlain(name);
  if (isCredentialName(name)) {
    qWarning().noquote() << "Corvane:" << name
                         << "is a credential and is never stored as a plain value";
    return false;
  }
  const QJsonValue json = QJsonValue::fromVariant(value);
  if (json.isNull() || json.isUndefined() || !finiteNumbers(json)) {
    qWarning().noquote() << "Corvane: a value of type" << value.typeName()
                         << "cannot be stored under" << name;
    return false;
  }
  if (!QDir().mkpath(folder())) {
    qWarning().noquote() << "Corvane: cannot create the data folder" << folder();
    return false;
  }
  QSaveFile file(pathFor(name));
  if (!file.open(QIODevice::WriteOnly)) {
    qWarning().noquote() << "Corvane: cannot store" << name << ":" << file.errorString();
    return false;
  }
  // One value inside a list keeps texts, numbers, booleans and lists apart exactly.
  file.write(QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact));
  if (!file.commit()) {
    qWarning().noquote() << "Corvane: cannot store" << name << ":" << file.errorString();
    return false;
  }
  return true;
}

QVariant loadTable(const QString& name) {
  QFile file(pathFor(name));
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning().noquote() << "Corvane: the stored value" << name << "cannot be read; taken as absent";
    return {};
  }
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
  if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1 ||
      doc.array().at(0).isNull() || doc.array().at(0).isUndefined()) {
    qWarning().noquote() << "Corvane: the stored value" << name << "is corrupt; taken as absent";
    return {};
  }
  return doc.array().at(0).toVariant();
}

bool saveCredential(const QVariant& password, const QString& name) {
  if (!password.isValid() || password.isNull() || password.typeId() != QMetaType::QString) {
    const bool removed = deleteSecret(name);
    return removePlain(name) && removed;
  }
  const bool written = writeSecret(name, password.toString());
  // An older plain copy must not outlive the new password, whatever the store said.
  removePlain(name);
  return written;
}

QVariant loadCredential(const QString& name) {
  QString secret;
  const ReadResult r = readSecret(name, &secret);
  if (r == ReadResult::Found) {
    removePlain(name);
    return secret;
  }
  const QVariant plain = loadPlain(name);
  if (plain.typeId() != QMetaType::QString) return {};
  // Move the earlier version's plain password into the protected store; keep the plain
  // copy only while the store cannot take it, so the automatic login still works.
  if (r == ReadResult::Absent && writeSecret(name, plain.toString())) removePlain(name);
  return plain;
}

}  // namespace saveTable

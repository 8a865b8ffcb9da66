#include "src/com/saveTable.h"

#include "src/com/storedNames.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>
#include <deque>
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

bool removeFile(const QString& path, const QString& name) {
  if (!QFile::exists(path)) return true;
  if (QFile::remove(path)) return true;
  qWarning().noquote() << "Corvane: cannot remove the stored value" << name;
  return false;
}
bool removePlain(const QString& name) { return removeFile(pathFor(name), name); }
QVariant loadFile(const QString& path, const QString& name);

// The protected store's operations, one at a time in the order asked. Its jobs answer on
// the event loop; nothing here waits for them.
class CredentialQueue : public QObject {
 public:
  static CredentialQueue& instance() {
    static CredentialQueue* q = new CredentialQueue;
    return *q;
  }

  struct Op {
    enum Kind { Read, Write, Remove } kind;
    QString service, name, secret;
    QString plain;  // where an earlier version kept it in the clear
    CredentialReadDone readDone;
    CredentialSaveDone saveDone;
  };

  void push(Op op, bool first = false) {
    if (first) ops_.push_front(std::move(op));
    else ops_.push_back(std::move(op));
    if (!running_) {
      running_ = true;
      QTimer::singleShot(0, this, [this] { next(); });
    }
  }

 private:
  // A store that neither answers nor fails (a prompt nobody sees) counts as unreachable.
  static constexpr int kAnswerMs = 30000;

  void next() {
    if (ops_.empty()) {
      running_ = false;
      return;
    }
    Op op = std::move(ops_.front());
    ops_.pop_front();
    QKeychain::Job* job = nullptr;
    switch (op.kind) {
      case Op::Read: job = new QKeychain::ReadPasswordJob(op.service); break;
      case Op::Write: {
        auto* w = new QKeychain::WritePasswordJob(op.service);
        w->setTextData(op.secret);
        job = w;
        break;
      }
      case Op::Remove: job = new QKeychain::DeletePasswordJob(op.service); break;
    }
    job->setKey(op.name);  // deletes itself once it has reported
    // The watcher holds the wait: it goes with the answer or with the timeout, whichever
    // comes first, and takes the other's connection with it.
    auto* watch = new QObject(this);
    auto shared = std::make_shared<Op>(std::move(op));
    connect(job, &QKeychain::Job::finished, watch, [this, watch, shared](QKeychain::Job* j) {
      const std::shared_ptr<Op> kept = shared;  // the watcher takes this slot with it
      delete watch;
      answered(*kept, j->error(), j->errorString(), j->error() == QKeychain::NoError ? textOf(j) : QString());
    });
    QTimer::singleShot(kAnswerMs, watch, [this, watch, shared] {
      const std::shared_ptr<Op> kept = shared;
      delete watch;
      answered(*kept, QKeychain::OtherError, QStringLiteral("no answer"), QString());
    });
    job->start();
  }

  static QString textOf(QKeychain::Job* j) {
    auto* r = qobject_cast<QKeychain::ReadPasswordJob*>(j);
    return r ? r->textData() : QString();
  }

  QString key(const Op& op) const { return op.service + QLatin1Char('/') + op.name; }

  void answered(const Op& op, QKeychain::Error error, const QString& why, const QString& text) {
    const bool reached = error == QKeychain::NoError || error == QKeychain::EntryNotFound;
    if (!reached)
      qWarning().noquote() << "Corvane: the protected credential store failed on" << op.name << ":" << why;
    switch (op.kind) {
      case Op::Read: read(op, error, reached, text); break;
      case Op::Write:
        // An older plain copy must not outlive the new password, whatever the store said.
        removeFile(op.plain, op.name);
        if (error == QKeychain::NoError) remembered_.remove(key(op));
        else remembered_.insert(key(op), op.secret);
        if (op.saveDone) op.saveDone(error == QKeychain::NoError);
        break;
      case Op::Remove:
        removeFile(op.plain, op.name);
        remembered_.remove(key(op));
        if (op.saveDone) op.saveDone(reached);
        break;
    }
    next();
  }

  void read(const Op& op, QKeychain::Error error, bool reached, const QString& text) {
    CredentialRead result;
    result.storeAnswered = reached;
    if (error == QKeychain::NoError) {
      removeFile(op.plain, op.name);
      result.password = text;
    } else {
      const QVariant plain = loadFile(op.plain, op.name);
      if (plain.typeId() == QMetaType::QString) {
        result.password = plain;
        // Move the earlier version's plain password into the protected store before
        // anything asked later runs; the plain copy goes once the store holds it, and
        // stays while the store cannot take it, so the automatic login still works.
        if (error == QKeychain::EntryNotFound) push(Op{Op::Write, op.service, op.name, plain.toString(), op.plain, {}, {}}, true);
      } else if (!reached && remembered_.contains(key(op))) {
        result.password = remembered_.value(key(op));
      }
    }
    if (op.readDone) op.readDone(result);
  }

  std::deque<Op> ops_;
  bool running_ = false;
  // Passwords the store could not take, for this run only.
  QHash<QString, QString> remembered_;
};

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

QVariant loadTable(const QString& name) { return loadFile(pathFor(name), name); }

namespace {
QVariant loadFile(const QString& path, const QString& name) {
  QFile file(path);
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
}  // namespace

void saveCredential(const QVariant& password, const QString& name, CredentialSaveDone done) {
  CredentialQueue& q = CredentialQueue::instance();
  if (!password.isValid() || password.isNull() || password.typeId() != QMetaType::QString) {
    q.push({CredentialQueue::Op::Remove, credentialService(), name, {}, pathFor(name), {}, std::move(done)});
    return;
  }
  q.push({CredentialQueue::Op::Write, credentialService(), name, password.toString(), pathFor(name), {},
          std::move(done)});
}

void loadCredential(const QString& name, CredentialReadDone done) {
  CredentialQueue::instance().push(
      {CredentialQueue::Op::Read, credentialService(), name, {}, pathFor(name), std::move(done), {}});
}

}  // namespace saveTable

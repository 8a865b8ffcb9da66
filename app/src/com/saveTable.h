#pragma once
// Stored values: one value per name in the app's private data folder, and the login
// password in the platform's protected credential storage. A stored value's call
// completes before it returns, so it is read back by the very next call. The protected
// store answers later: its calls queue, run one at a time in the order made, and report
// through their callbacks, so a password saved is what the next read finds.
#include <QString>
#include <QVariant>
#include <functional>

namespace saveTable {

// Stores a text, number, true/false or list under `name`; an invalid or null value
// removes the name. Returns false when nothing could be written.
bool saveTable(const QVariant& value, const QString& name);
// The stored value, or an invalid QVariant when the name is absent, unreadable or corrupt.
QVariant loadTable(const QString& name);

// What a read of the protected store found.
struct CredentialRead {
  QVariant password;          // the text, or invalid when there is none
  bool storeAnswered = true;  // false: the device's protected store could not be reached
};
using CredentialReadDone = std::function<void(const CredentialRead&)>;
using CredentialSaveDone = std::function<void(bool stored)>;

// Stores the password text under `name` in the protected store; an invalid, null or
// non-text value removes it. A plain stored value left under the same name by an earlier
// version goes in either case. `done` gets whether the store holds the new state. When
// the store cannot be reached, the password is kept in memory for this run only.
void saveCredential(const QVariant& password, const QString& name, CredentialSaveDone done = {});
// Reads the password; `done` runs later, never inside the call. A plain stored value left
// by an earlier version is moved into the protected store on this first read (and stays
// where it is while the store cannot be reached).
void loadCredential(const QString& name, CredentialReadDone done);

// The folder that holds the stored values: the app data location unless overridden.
QString folder();
void setFolder(const QString& path);  // empty restores the default
// The protected store's service name: the package id unless overridden.
QString credentialService();
void setCredentialService(const QString& service);  // empty restores the default

// The file name (inside folder()) that holds `name`. Distinct names give distinct file
// names, also on case-insensitive file systems, and none leaves the folder.
QString fileNameFor(const QString& name);

}  // namespace saveTable

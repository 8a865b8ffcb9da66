#pragma once
// Stored values: one value per name in the app's private data folder, and the login
// password in the platform's protected credential storage. Every call completes before
// it returns, so a value stored is read back by the very next call.
#include <QString>
#include <QVariant>

namespace saveTable {

// Stores a text, number, true/false or list under `name`; an invalid or null value
// removes the name. Returns false when nothing could be written.
bool saveTable(const QVariant& value, const QString& name);
// The stored value, or an invalid QVariant when the name is absent, unreadable or corrupt.
QVariant loadTable(const QString& name);

// Stores the password text under `name` in the protected store; an invalid, null or
// non-text value removes it. A plain stored value left under the same name by an earlier
// version is removed once the store holds the credential.
bool saveCredential(const QVariant& password, const QString& name);
// The stored password, or an invalid QVariant. A plain stored value left by an earlier
// version is moved into the protected store on this first read.
QVariant loadCredential(const QString& name);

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

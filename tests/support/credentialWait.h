#pragma once
// The protected credential store answers on the event loop. The app never waits for it;
// a test that needs the answer before it goes on spins the loop until it comes.
#include <QtCore/qtestsupport_core.h>
#include <functional>
#include <memory>
#include <optional>

#include "src/com/saveTable.h"

namespace credentialWait {

inline bool spinUntil(const std::function<bool()>& done, int limitMs = 15000) { return QTest::qWaitFor(done, limitMs); }

// Saves (or with nothing removes) the password and waits; whether the store took it.
inline bool save(const QVariant& password, const QString& name = QStringLiteral("pwd.json")) {
  auto answer = std::make_shared<std::optional<bool>>();
  saveTable::saveCredential(password, name, [answer](bool stored) { *answer = stored; });
  return spinUntil([answer] { return answer->has_value(); }) && **answer;
}

// Reads the password and waits for the answer.
inline saveTable::CredentialRead read(const QString& name = QStringLiteral("pwd.json")) {
  auto answer = std::make_shared<std::optional<saveTable::CredentialRead>>();
  saveTable::loadCredential(name, [answer](const saveTable::CredentialRead& r) { *answer = r; });
  if (!spinUntil([answer] { return answer->has_value(); })) return {QVariant(), false};
  return **answer;
}

}  // namespace credentialWait

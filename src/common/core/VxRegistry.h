#pragma once

#include "Registry.h"

#include <QString>

// Writes the string value Name of Key under RootKey, creating the key when missing. A key that
// cannot be created or a value that cannot be stored raises ERegistryException.
void RegWriteStr(const QString &Key, const QString &Name, const QString &Value,
                 orv::registry::HKEY RootKey = orv::registry::HKEY_CURRENT_USER);
// The string value Name of Key; empty when the key or value is missing, the value is no string
// or anything fails. Never creates the key and never raises.
[[nodiscard]] QString RegReadStr(const QString &Key, const QString &Name,
                                 orv::registry::HKEY RootKey = orv::registry::HKEY_CURRENT_USER);
// Deletes the value Name of Key (creating the key when missing, as the system call does). True
// when a value was deleted; false when the key did not open or had no such value.
bool RegDeleteValue(const QString &Key, const QString &Name,
                    orv::registry::HKEY RootKey = orv::registry::HKEY_CURRENT_USER);

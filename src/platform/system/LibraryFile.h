#pragma once

#include <QString>

namespace orv::system {

// Whether fileName (following a symbolic link) can be handed to the loader without harm: a
// regular file holding a shared object of this machine whose loadable segments all lie inside
// the file. The loader maps those segments, so one cut short by an interrupted copy would end
// the process with a bus error at the first touch of its missing pages, and a pipe would keep
// the loader waiting for ever. False, with *error saying why, for anything else.
[[nodiscard]] bool checkLibraryFile(const QString &fileName, QString *error = nullptr);

} // namespace orv::system

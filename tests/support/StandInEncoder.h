#pragma once

#include "FileBytes.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// What a stand-in encoder does that would take ten minutes, having begun its output file.
inline constexpr char SlowEncoderScript[] = "printf partial > \"$last\"; exec sleep 600";

// Makes File an executable stand-in for the MP3 encoder that runs the shell Script with $last
// set to its last argument, the output file.
[[nodiscard]] inline bool writeStandInEncoder(const QString &File, const QByteArray &Script)
{
    return writeFileBytes(File, "#!/bin/sh\nfor last; do :; done\n" + Script + '\n')
        && QFile::setPermissions(File, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

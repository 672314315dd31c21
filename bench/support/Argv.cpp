/*
 * Turns each argument into owned file-name-encoded bytes, then a null-ended array of pointers into
 * them.
 */
#include "Argv.h"

#include <QFile>

TArgv::TArgv(const QStringList &Args)
{
    m_storage.reserve(size_t(Args.size()));
    for (const QString &arg : Args)
        m_storage.push_back(QFile::encodeName(arg));
    for (QByteArray &arg : m_storage)
        m_argv.push_back(arg.data());
    m_argv.push_back(nullptr);
}

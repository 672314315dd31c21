#include "VxAssert.h"

#include "VxLog.h"

#include <QString>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

std::atomic_bool g_bandChecks = false;

// The file as this source tree names it ("common/gui/VxFormLayout.cpp"), not the path of the
// folder it happened to be built in.
QString SourceName(const char *File)
{
    const QString path = QString::fromUtf8(File);
    const qsizetype src = path.lastIndexOf(u"/src/"_s);
    return src < 0 ? path : path.mid(src + 5);
}

} // namespace

void SetBandChecks(bool On)
{
    g_bandChecks = On;
}

bool BandChecks()
{
    return g_bandChecks;
}

bool BandAssert(bool Condition, QStringView What, std::source_location Where)
{
    if (Condition || !g_bandChecks)
        return true;
    LogException(u"Assertion failed: %1 (%2, line %3) [EAssertionFailed]"_s.arg(
        What, SourceName(Where.file_name()), QString::number(Where.line())));
    return false;
}

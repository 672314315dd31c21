/*
 * Fills first-run settings in AppConfig: the sample document list when the Documents section has
 * no key, and the document and output folders under AppDir when those options are empty.
 */
#include "DefaultDocuments.h"

#include "VxApp.h"
#include "VxConfig.h"

using namespace Qt::StringLiterals;

QStringList SampleDocuments()
{
    return { AppDir + u"Documents/Sample1.txt"_s, AppDir + u"Documents/Sample2.txt"_s,
             AppDir + u"Documents/Sample3.txt"_s };
}

void InitDefaultDocuments()
{
    // Without a loaded config there is nothing to fill.
    if (!AppConfig)
        return;
    const QString section = DocumentsSection.toString();
    QStringList keys;
    AppConfig->ReadSection(section, &keys);
    // Defaults, not the user's changes: the other program's user may have set them meanwhile.
    if (keys.isEmpty())
        AppConfig->WriteDefaultStrings(section, SampleDocuments());
    if (GetOptStr(u"edtDocDir"_s, QString()).isEmpty())
        DefaultOptStr(u"edtDocDir"_s, AppDir + u"Documents/"_s);
    if (GetOptStr(u"edtOutDir"_s, QString()).isEmpty())
        DefaultOptStr(u"edtOutDir"_s, AppDir + u"Output/"_s);
}

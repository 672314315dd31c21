/*
 * Builds the fixed English error texts; the file-write one inserts the file name through
 * QString::arg.
 */
#include "SpeechTexts.h"

using namespace Qt::StringLiterals;

QString SynthesizeErrorText()
{
    return u"Can not synthesize speech! Please make sure the correct version SAPI of the voice is "
           u"installed."_s;
}

QString FileWriteErrorText(const QString &FileName)
{
    return u"Can not write file %1 to disk. Please make sure your disk is not read only."_s.arg(
        FileName);
}

#include "SpeechRequest.h"

#include "TextScan.h"
#include "VxApp.h"
#include "VxAssert.h"
#include "VxConfig.h"
#include "VxLog.h"
#include "VxText.h"
#include "VxTextFile.h"

#include <QDir>
#include <QEventLoop>
#include <QThread>

#include <cstdint>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The voices read what the editor shows: a non-breaking space as a space, a line or paragraph
// separator as a line break. One character stays one, so positions in the text still hold. A
// text that needs none of this (most do) is handed on as it is, not copied.
QString SpeakableText(const QString &Text)
{
    // A byte of a file that was no UTF-8 is kept for the save as a lone low surrogate, and
    // never read out. Tested in 16 bits without branches, so blocks go through vector lanes;
    // the two separators differ only in their last bit.
    const auto needsCare = [](char16_t c) {
        return std::uint16_t(c == QChar::Nbsp) | std::uint16_t((c & 0xFFFE) == QChar::LineSeparator)
            | std::uint16_t((c & 0xFC00) == 0xDC00);
    };
    const qsizetype first = orv::system::FindInBlocks(Text, 0, needsCare);
    if (first == Text.size())
        return Text;
    QString out = Text;
    for (qsizetype i = first; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c == QChar::Nbsp || IsEscapedByte(out, i))
            out[i] = u' ';
        else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            out[i] = u'\n';
    }
    return out;
}

} // namespace

QString SpeechTextWithoutCorrections(const QString &Text)
{
    QString text = SpeakableText(Text);
    if (GetOptChk(u"chkIgnoreChars"_s, false))
        text = ReplaceChars(text, GetOptStr(u"edtIgnoreChars"_s, QString()), u' ');
    return text;
}

bool CorrectionsApply(bool bForceNoPron)
{
    return GetOptChk(u"chkPronEditor"_s, false) && !bForceNoPron
        && BandAssert(mssPron != nullptr, u"the correction list exists") && mssPron;
}

std::optional<TPronunciationResult> TCorrectionPass::Run(const QString &Text,
                                                         const QStringList &Records)
{
    m_cancel = false;
    TPronunciationResult result;
    std::atomic<bool> completed = false;
    QEventLoop loop;
    // Copies the worker reads while the caller's events may change the originals.
    const QString text = Text;
    const QStringList records = Records;
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        result = ApplyPronunciations(text, records, &m_cancel);
        completed = true;
    }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    m_loop = &loop;
    worker->start();
    loop.exec();
    m_loop = nullptr;
    // The loop also ends when the program quits: the work is then of no use.
    const bool done = completed && !m_cancel;
    m_cancel = true;
    worker->wait();
    if (!done)
        return std::nullopt;
    if (result.cut)
        WriteLogFmt(u"The pronunciation corrections make the text longer than %d characters: "
                    u"it is read up to there"_s,
                    CorrectedTextLimit(Text.size()));
    return result;
}

void TCorrectionPass::Cancel()
{
    m_cancel = true;
    if (m_loop)
        m_loop->quit();
}

QString AudioOutputFolder()
{
    QString folder = GetOptStr(u"edtOutDir"_s, OutputDir);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    if (!QDir().mkpath(folder))
        WriteLogFmt(u"Can not create the output folder %s"_s, folder);
    return folder;
}

#include "DocText.h"

#include "VxLog.h"
#include "WholeFile.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Breaks as the file holds them, one byte per line, for a save that keeps them.
using TBreaks = QByteArray;

bool ReadBytes(const QString &FileName, QByteArray &Bytes, QString &Error)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Error = file.errorString();
        return false;
    }
    Bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Error = file.errorString();
        return false;
    }
    return true;
}

// The document in Bytes; with Breaks, each line's break too.
TDocText DecodeDoc(const QByteArray &Bytes, TBreaks *Breaks)
{
    TDocText doc;
    doc.text = DecodeTextBytes(Bytes, &doc.encoding);
    // CR LF, CR and LF all become the editor's one line break, in place and in one pass.
    QChar *chars = doc.text.data();
    const qsizetype size = doc.text.size();
    qsizetype kept = 0;
    bool seenBreak = false;
    for (qsizetype i = 0; i < size; ++i) {
        TLineBreak found = TLineBreak::Lf;
        if (chars[i] == u'\r') {
            found = i + 1 < size && chars[i + 1] == u'\n' ? TLineBreak::CrLf : TLineBreak::Cr;
            if (found == TLineBreak::CrLf)
                ++i;
        } else if (chars[i] != u'\n') {
            chars[kept++] = chars[i];
            continue;
        }
        chars[kept++] = u'\n';
        if (!seenBreak)
            doc.lineBreak = found;
        doc.mixedBreaks = doc.mixedBreaks || found != doc.lineBreak;
        seenBreak = true;
        if (Breaks)
            Breaks->append(static_cast<char>(found));
    }
    doc.text.truncate(kept);
    // A final line break ends the last line; it is no empty line of its own, also when it is
    // the only one (the save writes it back).
    doc.finalBreak = doc.text.endsWith(u'\n');
    if (doc.finalBreak)
        doc.text.chop(1);
    return doc;
}

QStringView BreakText(TLineBreak Break)
{
    switch (Break) {
    case TLineBreak::CrLf:
        return u"\r\n";
    case TLineBreak::Cr:
        return u"\r";
    case TLineBreak::Lf:
        break;
    }
    return u"\n";
}

// Which of Doc's lines keep the break they have in the file being replaced: those before
// prefix, and those from suffix on (line i there is line i + shift of the file). Every other
// line was edited, or lies between edits, and takes the document's break; unless no line came
// or went, when each line keeps the break of its own line of the file.
struct TKeptBreaks
{
    TBreaks old;
    qsizetype prefix = 0;
    qsizetype suffix = 0;
    qsizetype shift = 0;

    TLineBreak of(qsizetype Line, TLineBreak Otherwise) const
    {
        qsizetype oldLine = -1;
        if (Line < prefix || shift == 0)
            oldLine = Line;
        else if (Line >= suffix)
            oldLine = Line + shift;
        return oldLine >= 0 && oldLine < old.size() ? static_cast<TLineBreak>(old[oldLine])
                                                    : Otherwise;
    }
};

TKeptBreaks MatchFile(const QString &Text, const QString &FileName)
{
    TKeptBreaks kept;
    QByteArray bytes;
    QString error;
    if (!ReadBytes(FileName, bytes, error))
        return kept;
    const QString old = DecodeDoc(bytes, &kept.old).text;
    bytes.clear();
    const qsizetype common = std::min(old.size(), Text.size());
    qsizetype head = 0;
    while (head < common && old[head] == Text[head])
        ++head;
    qsizetype tail = 0;
    while (tail < common - head && old[old.size() - 1 - tail] == Text[Text.size() - 1 - tail])
        ++tail;
    const qsizetype lines = Text.count(u'\n') + 1;
    const QStringView newTail = QStringView(Text).last(tail);
    // A line is kept whole with its break; the file's last line also when the document has a
    // break after it, or when the texts are the same.
    kept.prefix = head == old.size() && head == Text.size()
        ? lines
        : QStringView(Text).first(head).count(u'\n') + (head == old.size() && Text[head] == u'\n');
    const auto lineStart
        = [tail](const QString &S) { return tail == S.size() || S[S.size() - tail - 1] == u'\n'; };
    const qsizetype tailLines
        = newTail.count(u'\n') + (lineStart(Text) && lineStart(old) && kept.prefix < lines);
    kept.suffix = lines - tailLines;
    kept.shift = old.count(u'\n') + 1 - lines;
    return kept;
}

QString WithBreaks(const TDocText &Doc, const TKeptBreaks &Kept)
{
    const QStringView text(Doc.text);
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    qsizetype start = 0;
    for (qsizetype line = 0;; ++line) {
        const qsizetype end = text.indexOf(u'\n', start);
        out += text.sliced(start, (end < 0 ? text.size() : end) - start);
        if (end >= 0 || Doc.finalBreak)
            out += BreakText(Kept.of(line, Doc.lineBreak));
        if (end < 0)
            return out;
        start = end + 1;
    }
}

} // namespace

TDocText LoadDocText(const QString &FileName)
{
    QByteArray bytes;
    QString error;
    if (!ReadBytes(FileName, bytes, error)) {
        LogException(u"LoadDocText(%1): %2"_s.arg(FileName, error));
        TDocText doc;
        doc.ok = false;
        return doc;
    }
    return DecodeDoc(bytes, nullptr);
}

bool SaveDocText(const TDocText &Doc, const QString &FileName, QString *Error)
{
    QString reason;
    bool encoded = false;
    const QByteArray bytes = EncodeTextBytes(
        WithBreaks(Doc, Doc.mixedBreaks ? MatchFile(Doc.text, FileName) : TKeptBreaks()),
        Doc.encoding, &encoded);
    if (!encoded)
        reason = QCoreApplication::translate(
            "TDocText", "The file is Latin-1, which cannot hold some characters of the text.");
    if (encoded
        && orv::system::replaceWholeFile(FileName, bytes, orv::system::TNewFileAccess::AsUserFiles,
                                         &reason))
        return true;
    LogException(u"SaveDocText(%1): %2"_s.arg(FileName, reason));
    if (Error)
        *Error = reason;
    return false;
}

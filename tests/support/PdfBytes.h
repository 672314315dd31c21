#pragma once

#include <QByteArray>
#include <QList>

// A PDF made in memory: `pages` pages, each drawing `lines` lines of `line` in Helvetica.
// With `sharedStream` every page shows the one content stream, so a small file gives
// pages × lines of text; otherwise each page has a stream of its own, as in a real book.
inline QByteArray PdfBytes(int pages, int lines, const QByteArray &line, bool sharedStream)
{
    QByteArray content = "BT /F1 2 Tf 2.4 TL 20 785 Td\n";
    for (int i = 0; i < lines; ++i)
        content += "(" + line + ") '\n";
    content += "ET\n";
    const QByteArray stream = "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n"
        + content + "endstream";

    // Objects 1 to 3 are the catalog, the page tree and the font; then the pages, each
    // followed by its stream unless they share the one before them.
    const int first = sharedStream ? 5 : 4;
    const int step = sharedStream ? 1 : 2;
    QList<QByteArray> objects;
    objects += "<< /Type /Catalog /Pages 2 0 R >>";
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(first + i * step) + " 0 R ";
    objects += "<< /Type /Pages /Count " + QByteArray::number(pages) + " /Kids [" + kids + "] >>";
    objects += "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    if (sharedStream)
        objects += stream;
    for (int i = 0; i < pages; ++i) {
        const int contents = sharedStream ? 4 : first + i * step + 1;
        objects += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                   "/Resources << /Font << /F1 3 0 R >> >> /Contents "
            + QByteArray::number(contents) + " 0 R >>";
        if (!sharedStream)
            objects += stream;
    }

    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets += pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
        + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

inline QByteArray SharedStreamPdf(int pages, int lines, const QByteArray &line)
{
    return PdfBytes(pages, lines, line, true);
}

inline QByteArray PagesPdf(int pages, int lines, const QByteArray &line)
{
    return PdfBytes(pages, lines, line, false);
}

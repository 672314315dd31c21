#pragma once

#include <QByteArray>
#include <QList>

// A PDF made in memory: `pages` pages that all show the one content stream, which draws
// `lines` lines of `line` in Helvetica. Every page then holds the whole text, so a small
// file gives pages × lines of text.
inline QByteArray SharedStreamPdf(int pages, int lines, const QByteArray &line)
{
    QByteArray content = "BT /F1 2 Tf 2.4 TL 20 785 Td\n";
    for (int i = 0; i < lines; ++i)
        content += "(" + line + ") '\n";
    content += "ET\n";

    QList<QByteArray> objects;
    objects += "<< /Type /Catalog /Pages 2 0 R >>";
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(5 + i) + " 0 R ";
    objects += "<< /Type /Pages /Count " + QByteArray::number(pages) + " /Kids [" + kids + "] >>";
    objects += "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    objects += "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
        + "endstream";
    for (int i = 0; i < pages; ++i)
        objects += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                   "/Resources << /Font << /F1 3 0 R >> >> /Contents 4 0 R >>";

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

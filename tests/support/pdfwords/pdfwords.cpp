/*
 * Runs pdftotext on a PDF and picks the words out of its markup with regular expressions. The page
 * tags are located first, so that each word can be given its page by comparing offsets in the same
 * text. Words come back in the order of the tool's output.
 */
#include "pdfwords.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace kvtest {

std::vector<PdfWord> pdfWords(const std::string& pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox-layout"), QString::fromStdString(pdfPath), QStringLiteral("-")});
    // A program that cannot be started also makes waitForFinished return false, so a missing
    // pdftotext gives an empty result, as do a run over 60 seconds and a nonzero exit code.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<PdfWord> out;
    static const QRegularExpression page(QStringLiteral("<page\\b"));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    // Pages in order: a word belongs to the last page opened before it.
    std::vector<qsizetype> pageStarts;
    for (auto it = page.globalMatch(html); it.hasNext();)
        pageStarts.push_back(it.next().capturedStart());
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        PdfWord w;
        w.xMin = m.captured(1).toDouble();
        w.yMin = m.captured(2).toDouble();
        w.xMax = m.captured(3).toDouble();
        w.yMax = m.captured(4).toDouble();
        QString text = m.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"));
        w.word = text.toStdString();
        // The page number is the count of page tags before the word: with tags at 100 and 900, a
        // word at 950 gets page 2.
        for (qsizetype s : pageStarts)
            if (s < m.capturedStart())
                ++w.page;
        out.push_back(w);
    }
    return out;
}

}  // namespace kvtest

#include "export/handoff/handoff_files.h"

#include "core/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

namespace vantorel::exporting {

namespace {

constexpr qsizetype maxStemBytes = 200;  // leaves room for "_Vantorel.fcpxml" within 255 bytes

bool isReplaced(QChar c) {
    static const QString replaced = QStringLiteral("/\\:?%*|\"<>");
    return replaced.contains(c);
}

}  // namespace

QString handoffProjectFileName(const QString& projectTitle, const QString& extension) {
    QString stem;
    stem.reserve(projectTitle.size());
    for (const QChar c : projectTitle) {
        if (c == QLatin1Char(' ')) {
            stem += QLatin1Char('_');
        } else if (isReplaced(c)) {
            stem += QLatin1Char('-');
        } else if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
                   c.category() == QChar::Separator_Paragraph || c.unicode() == 0xFFFE ||
                   c.unicode() == 0xFFFF) {
            continue;
        } else {
            stem += c;
        }
    }
    // Unpaired surrogates cannot be encoded in a file name.
    QString clean;
    for (qsizetype i = 0; i < stem.size(); ++i) {
        const QChar c = stem.at(i);
        if (c.isHighSurrogate() && i + 1 < stem.size() && stem.at(i + 1).isLowSurrogate()) {
            clean += c;
            clean += stem.at(++i);
        } else if (!c.isSurrogate()) {
            clean += c;
        }
    }
    // A leading "." would hide the document, a leading "-" read as an option
    // to any command given it.
    qsizetype start = 0;
    while (start < clean.size() &&
           (clean.at(start) == QLatin1Char('-') || clean.at(start) == QLatin1Char('.')))
        ++start;
    clean.remove(0, start);
    while (clean.toUtf8().size() > maxStemBytes) {
        clean.chop(clean.size() >= 2 && clean.at(clean.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    return clean + QStringLiteral("_Vantorel.") + extension;
}

QString writeHandoffText(const QString& path, const QString& text) {
    const QFileInfo info(path);
    if (info.isSymLink() && !QFile::remove(path))
        return QObject::tr("Could not replace %1.").arg(info.fileName());
    const auto outcome = core::AtomicFile::write(path, text.toUtf8());
    if (outcome.diskFull)
        return QObject::tr(
            "Not enough disk space. Free some space on the drive that holds "
            "the export folder and try again.");
    return outcome.reason;
}

}  // namespace vantorel::exporting

#pragma once

#include <QString>
#include <QStringList>

namespace vantorel::exporting {

// File name of a combined hand-off document from the project title: the
// title made a file name by core::FileNames::fromText with spaces as "_",
// then "_Vantorel." and the extension. The result never names anything
// outside the folder it is placed in.
QString handoffProjectFileName(const QString& projectTitle, const QString& extension);

// What writing one hand-off file did.
struct HandoffWrite {
    QString path;   // the file written; empty when it was not
    QString error;  // why not (a sentence asking for room on a full disk)
    bool written() const { return !path.isEmpty(); }
};

// Writes the text as UTF-8 under a temporary name in `folder`, then gives it
// the first free name of OutputFiles::uniqueOutputPath(folder, fileName,
// companionSuffixes), as an exported clip takes its name: a file or link
// already there is never replaced nor followed, and nothing is left under a
// final name unless every byte reached it.
HandoffWrite writeHandoffText(const QString& folder, const QString& fileName, const QString& text,
                              const QStringList& companionSuffixes = {});

}  // namespace vantorel::exporting

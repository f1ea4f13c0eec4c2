#include "chapters/chapters_error.h"

namespace vantorel::chapters {

using ChapterExportService::ValidationError;

ChaptersError ChaptersError::invalid(const ValidationError& rule) {
    return {Kind::invalid, rule.message(), rule};
}
ChaptersError ChaptersError::insufficientStructure(const ValidationError& rule) {
    return {Kind::insufficientStructure, rule.message(), rule};
}
ChaptersError ChaptersError::noTranscript() {
    return {Kind::noTranscript,
            QStringLiteral("Transcribe the video first, then generate chapters.")};
}
ChaptersError ChaptersError::videoUnreadable() {
    return {Kind::videoUnreadable,
            QStringLiteral("Could not open the source video for chapter scanning.")};
}
ChaptersError ChaptersError::cancelled() {
    return {Kind::cancelled, QStringLiteral("Chapter generation was cancelled.")};
}
ChaptersError ChaptersError::storeFailed(const QString& detail) {
    return {Kind::storeFailed, detail};
}
ChaptersError ChaptersError::encodingFailed() {
    return {Kind::encodingFailed,
            QStringLiteral("The chapters hold a time that cannot be stored; the saved chapters "
                           "were kept.")};
}
ChaptersError ChaptersError::fileFailed(const QString& detail) {
    return {Kind::fileFailed, detail};
}

}  // namespace vantorel::chapters

#pragma once

#include "chapters/chapter_export_service.h"
#include "core/error.h"

#include <optional>

namespace vantorel::chapters {

// The chapters' one error type; the message is the text the user sees.
class ChaptersError : public core::Error {
public:
    enum class Kind {
        invalid,                // a list broke a rule when copied or saved
        insufficientStructure,  // a generation ended with a list that breaks a rule
        noTranscript,
        videoUnreadable,
        cancelled,
        storeFailed,     // the cache could not be written
        encodingFailed,  // the cache could not be encoded
        fileFailed,      // the text file could not be written
    };

    static ChaptersError invalid(const ChapterExportService::ValidationError& rule);
    static ChaptersError insufficientStructure(const ChapterExportService::ValidationError& rule);
    static ChaptersError noTranscript();
    static ChaptersError videoUnreadable();
    static ChaptersError cancelled();
    static ChaptersError storeFailed(const QString& detail);
    static ChaptersError encodingFailed();
    static ChaptersError fileFailed(const QString& detail);

    Kind kind() const { return kind_; }
    const std::optional<ChapterExportService::ValidationError>& rule() const { return rule_; }

private:
    ChaptersError(Kind kind, const QString& message,
                  std::optional<ChapterExportService::ValidationError> rule = std::nullopt)
        : core::Error(message), kind_(kind), rule_(rule) {}
    Kind kind_;
    std::optional<ChapterExportService::ValidationError> rule_;
};

}  // namespace vantorel::chapters

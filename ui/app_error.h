/*
 * Defines a copyable error value that can be built only through named factories, because the
 * constructor is private. A kind selects which fields carry meaning: a disk shortage uses the two
 * sizes and leaves the text empty, the others use the text and leave both sizes at zero.
 */
#pragma once

#include <QString>

#include <exception>

namespace vantorel::ui {

// The application's error values; description() is the text the alert shows.
class AppError {
public:
    enum class Kind {
        ffmpegFailed,
        whisperFailed,
        llmParseFailed,
        diskSpaceInsufficient,
        unsupportedCodec,
        exportFailed,
        modelLoadFailed,
        networkError,
        generic,
    };

    static AppError ffmpegFailed(const QString& s) { return {Kind::ffmpegFailed, s}; }
    static AppError whisperFailed(const QString& s) { return {Kind::whisperFailed, s}; }
    static AppError llmParseFailed(const QString& s) { return {Kind::llmParseFailed, s}; }
    static AppError diskSpaceInsufficient(qint64 required, qint64 available) {
        AppError e{Kind::diskSpaceInsufficient, {}};
        e.required_ = required;
        e.available_ = available;
        return e;
    }
    static AppError unsupportedCodec(const QString& s) { return {Kind::unsupportedCodec, s}; }
    static AppError exportFailed(const QString& s) { return {Kind::exportFailed, s}; }
    static AppError modelLoadFailed(const QString& s) { return {Kind::modelLoadFailed, s}; }
    static AppError networkError(const QString& s) { return {Kind::networkError, s}; }
    static AppError generic(const QString& s) { return {Kind::generic, s}; }
    // Any other error becomes `generic` with its user text.
    static AppError from(const std::exception& error);

    Kind kind() const { return kind_; }
    QString description() const;

    // Compares kind, text and both sizes, so two errors of one kind with different texts are
    // unequal.
    friend bool operator==(const AppError&, const AppError&) = default;

private:
    AppError(Kind kind, QString text) : kind_(kind), text_(std::move(text)) {}
    Kind kind_;
    QString text_;
    // Zero by default, so errors that carry no sizes can still compare equal.
    qint64 required_ = 0;
    qint64 available_ = 0;
};

}  // namespace vantorel::ui

#pragma once

#include "core/cancellation.h"
#include "core/progress.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace vantorel::core {

// One long operation the user sees (an analysis, an export, a montage
// render, an upload): its label, its progress, the token that stops it and
// the lines it logged, which a screen can show and a user can open.
// The work it stands for reports from any thread; what the job publishes
// changes on the thread the job lives in, with its signals emitted there.
class Job : public QObject {
    Q_OBJECT
public:
    enum class State { waiting, running, completed, failed, cancelled };
    Q_ENUM(State)

    explicit Job(QString label, QObject* parent = nullptr);
    // A job over work that already has its token (its copies share it).
    Job(QString label, CancellationToken token, QObject* parent = nullptr);
    ~Job() override;

    const QString& label() const { return label_; }
    State state() const { return state_; }
    // Running or waiting to run.
    bool isActive() const { return state_ == State::waiting || state_ == State::running; }
    const Progress& progress() const { return progress_; }
    // The token the work polls; cancel() cancels it.
    const CancellationToken& token() const { return token_; }
    const QStringList& logLines() const { return log_; }
    // Why a failed job failed, in the user's words.
    const QString& errorMessage() const { return errorMessage_; }

    // ---- From the work: any thread ---------------------------------------------
    // The fraction is clamped to 0...1; an empty message or phase keeps the last.
    void report(const Progress& progress);
    void appendLog(const QString& line);

    // ---- From the owner -----------------------------------------------------------
    void start();
    // Cancels the token, or asks the handler when one is set (work that
    // decides itself whether it can still stop); the job reads as cancelled
    // once its owner says so through finish(State::cancelled).
    void cancel();
    void setCancelHandler(std::function<void()> handler) { cancelHandler_ = std::move(handler); }
    // Ends the job (once): completed, failed with a message, or cancelled.
    void finish(State state, const QString& errorMessage = {});

signals:
    void progressChanged();
    void logAppended(const QString& line);
    void stateChanged();

private:
    void applyProgress(const Progress& progress);
    void applyLog(const QString& line);
    bool onOwnThread() const;

    QString label_;
    State state_ = State::waiting;
    Progress progress_;
    CancellationToken token_;
    QStringList log_;
    QString errorMessage_;
    std::function<void()> cancelHandler_;
};

}  // namespace vantorel::core

#include "transcript/transcript_text.h"

#include <QSet>

#include <cmath>

namespace vantorel::transcript {

namespace {

// Tenths of a second, rounded half away from zero; never negative.
long long tenths(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) return 0;
    return std::llround(seconds * 10.0);
}

}  // namespace

QString wordTimeText(double seconds) {
    const long long t = tenths(seconds);
    const long long whole = t / 10;
    const int tenth = int(t % 10);
    const long long hours = whole / 3600;
    const int minutes = int((whole % 3600) / 60);
    const int secs = int(whole % 60);
    if (hours > 0) return QString::asprintf("%lld:%02d:%02d.%d", hours, minutes, secs, tenth);
    return QString::asprintf("%d:%02d.%d", minutes, secs, tenth);
}

QString windowTimeText(double seconds) {
    const long long t = tenths(seconds);
    const long long minutes = t / 600;
    const double secs = double(t % 600) / 10.0;
    return QString::asprintf("%lld:%04.1f", minutes, secs);
}

QString compactDurationText(double seconds) {
    const long long whole = std::isfinite(seconds) && seconds > 0.0 ? std::llround(seconds) : 0;
    if (whole > 59) return QStringLiteral("%1m %2s").arg(whole / 60).arg(whole % 60);
    return QStringLiteral("%1s").arg(whole);
}

bool isFillerWord(const QString& word) {
    static const QSet<QString> fillers = {"um",    "uh",    "er",  "ah",   "oh",  "hmm",
                                          "hm",    "mm",    "mmm", "yeah", "yep", "yup",
                                          "uhhuh", "mmhmm", "mhm", "huh"};
    QString w = word.toLower();
    w.remove(QLatin1Char('-'));
    w.remove(QLatin1Char('\''));
    qsizetype from = 0;
    qsizetype to = w.size();
    const auto trims = [](QChar c) { return c.isPunct() || c.isSpace(); };
    while (from < to && trims(w.at(from))) ++from;
    while (to > from && trims(w.at(to - 1))) --to;
    return fillers.contains(w.mid(from, to - from));
}

}  // namespace vantorel::transcript

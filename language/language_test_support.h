#pragma once

// Readable QString output in test failure messages.
#include <QString>
#include <QStringList>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[';
    for (const QString& s : list) *os << '"' << s.toStdString() << "\", ";
    *os << ']';
}
QT_END_NAMESPACE

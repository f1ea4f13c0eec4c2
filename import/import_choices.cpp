/*
 * Maps the import screen's two enums to their texts and to the numbers a run uses. The two lists
 * fix the order of the choices, and the lookups from text walk those lists and compare raw values,
 * so a new choice must be added to its list as well as to the switches.
 */
#include "import/import_choices.h"

namespace vantorel::importer {

// No default case, so a compiler can warn when a new enumerator is left out. The return after the
// switch serves a value outside the enum.
QString rawValue(ClipLength length) {
    switch (length) {
        case ClipLength::short_:
            return QStringLiteral("15s");
        case ClipLength::medium:
            return QStringLiteral("30s");
        case ClipLength::long_:
            return QStringLiteral("60s");
        case ClipLength::extended:
            return QStringLiteral("90s");
        case ClipLength::auto_:
            return QStringLiteral("Auto");
    }
    return {};
}

QString rawValue(ClipCount count) {
    switch (count) {
        case ClipCount::three:
            return QStringLiteral("3");
        case ClipCount::five:
            return QStringLiteral("5");
        case ClipCount::ten:
            return QStringLiteral("10");
        case ClipCount::max:
            return QStringLiteral("Max");
    }
    return {};
}

// The import screen uses positions in this list as button ids, so the order here is the order on
// screen. The list is built once, and the reference stays valid.
const std::vector<ClipLength>& allClipLengths() {
    static const std::vector<ClipLength> all{ClipLength::short_, ClipLength::medium,
                                             ClipLength::long_, ClipLength::extended,
                                             ClipLength::auto_};
    return all;
}

// Positions serve as button ids here too.
const std::vector<ClipCount>& allClipCounts() {
    static const std::vector<ClipCount> all{ClipCount::three, ClipCount::five, ClipCount::ten,
                                            ClipCount::max};
    return all;
}

// "30s" gives medium, while "auto" in lower case gives nothing, as the raw value is "Auto".
std::optional<ClipLength> clipLengthFromRawValue(const QString& text) {
    for (ClipLength length : allClipLengths())
        if (rawValue(length) == text) return length;
    return std::nullopt;
}

std::optional<ClipCount> clipCountFromRawValue(const QString& text) {
    for (ClipCount count : allClipCounts())
        if (rawValue(count) == text) return count;
    return std::nullopt;
}

double targetSeconds(ClipLength length) {
    switch (length) {
        case ClipLength::short_:
            return 15.0;
        case ClipLength::medium:
            return 30.0;
        case ClipLength::long_:
            return 60.0;
        case ClipLength::extended:
            return 90.0;
        case ClipLength::auto_:
            return 45.0;
    }
    // A value outside the enum is treated like auto.
    return 45.0;
}

int requestedCount(ClipCount count) {
    switch (count) {
        case ClipCount::three:
            return 3;
        case ClipCount::five:
            return 5;
        case ClipCount::ten:
            return 10;
        case ClipCount::max:
            // "Max" is still a finite number for whoever reads the count.
            return 90;
    }
    // A value outside the enum falls back to five, the count the import screen returns to when it
    // starts afresh.
    return 5;
}

}  // namespace vantorel::importer

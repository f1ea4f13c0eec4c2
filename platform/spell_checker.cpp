/*
 * Answers whether a word is in the system's en_US Hunspell dictionary. Both public functions go
 * through checker(), which looks for the dictionary and builds the single shared Hunspell object
 * on the first call. If no dictionary is found the object stays null for the rest of the process,
 * and words are accepted unchecked.
 */
#include "platform/spell_checker.h"

#include <hunspell/hunspell.hxx>

#include <QByteArray>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QStringList>

#include <memory>

namespace vantorel::platform::SpellChecker {

namespace {

Q_LOGGING_CATEGORY(lcSpell, "vantorel.platform.spell")

struct Checker {
    QMutex mutex;  // Hunspell instances are not thread-safe
    std::unique_ptr<Hunspell> hunspell;
};

// Returns the path without its extension, from the first folder that has both the .aff and the
// .dic file; Hunspell needs the pair.
QString findDictionary() {
    const QStringList folders{QStringLiteral("/usr/share/hunspell"),
                              QStringLiteral("/usr/share/myspell"),
                              QStringLiteral("/usr/share/myspell/dicts")};
    for (const QString& folder : folders) {
        const QString base = folder + QStringLiteral("/en_US");
        if (QFile::exists(base + ".aff") && QFile::exists(base + ".dic")) return base;
    }
    return {};
}

Checker& checker() {
    static Checker instance;
    // The static exists to run the loader exactly once; its value is not used. Threads that arrive
    // during the first call wait for it to finish, so the hunspell pointer never changes once a
    // caller has the reference and can be tested without the mutex.
    static const bool loaded = [] {
        const QString base = findDictionary();
        if (base.isEmpty()) {
            qCWarning(lcSpell) << "[SpellCheck] en_US dictionary not found; spell check is off";
            return false;
        }
        const QByteArray aff = QFile::encodeName(base + ".aff");
        const QByteArray dic = QFile::encodeName(base + ".dic");
        instance.hunspell = std::make_unique<Hunspell>(aff.constData(), dic.constData());
        return true;
    }();
    Q_UNUSED(loaded);
    return instance;
}

}  // namespace

bool isAvailable() {
    return checker().hunspell != nullptr;
}

bool isCorrectlySpelled(const QString& word) {
    Checker& c = checker();
    if (!c.hunspell) return true;
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty()) return true;
    // Taken only once a lookup is certain, and held until spell() has returned its result.
    QMutexLocker lock(&c.mutex);
    // The en_US dictionary is UTF-8 encoded.
    return c.hunspell->spell(trimmed.toUtf8().toStdString());
}

}  // namespace vantorel::platform::SpellChecker

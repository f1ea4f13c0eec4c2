#pragma once

// Sources and waits shared by the translation catalogue's and picker's tests.

#include "captions/caption_translation_catalog.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringList>
#include <QThread>

#include <atomic>

namespace vantorel::captions::testing_support {

// A catalogue source with four translation languages, two speech locales and
// one dictation locale; counts calls and waits `delayMs` per call when asked.
inline CaptionTranslationCatalog::Sources sampleSources(std::atomic<int>* calls = nullptr,
                                                        int delayMs = 0) {
    CaptionTranslationCatalog::Sources s;
    s.translationLanguages = [calls, delayMs] {
        if (calls) ++*calls;
        if (delayMs) QThread::msleep(delayMs);
        return QStringList{"en", "de", "fr", "ja"};
    };
    s.speechLocales = [] { return QStringList{"en_US", "de_DE"}; };
    s.dictationLocales = [] { return QStringList{"fr_FR"}; };
    return s;
}

inline void waitForRefresh(CaptionTranslationCatalog& catalog) {
    if (!catalog.isRefreshing()) return;
    QSignalSpy spy(&catalog, &CaptionTranslationCatalog::refreshFinished);
    ASSERT_TRUE(spy.wait(5000));
}

}  // namespace vantorel::captions::testing_support

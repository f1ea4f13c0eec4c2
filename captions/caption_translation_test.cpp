#include "captions/caption_translation_catalog.h"
#include "captions/caption_translation_picker.h"
#include "captions/translation_provider.h"

#include "platform/language_model_http.h"
#include "testing/language_model_test_server.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

using namespace vantorel;
using namespace vantorel::captions;
using Catalog = CaptionTranslationCatalog;

namespace {

Catalog::Sources sampleSources(std::atomic<int>* calls = nullptr, int delayMs = 0) {
    Catalog::Sources s;
    s.translationLanguages = [calls, delayMs] {
        if (calls) ++*calls;
        if (delayMs) QThread::msleep(delayMs);
        return QStringList{"en", "de", "fr", "ja"};
    };
    s.speechLocales = [] { return QStringList{"en_US", "de_DE"}; };
    s.dictationLocales = [] { return QStringList{"fr_FR"}; };
    return s;
}

void waitForRefresh(Catalog& catalog) {
    if (!catalog.isRefreshing()) return;
    QSignalSpy spy(&catalog, &Catalog::refreshFinished);
    ASSERT_TRUE(spy.wait(5000));
}

// A provider whose answers the test controls.
class FakeProvider : public TranslationProvider {
public:
    bool isAvailable() override { return true; }
    QStringList supportedLanguages() override { return {"de"}; }
    QStringList translate(const QStringList& texts, const QString&, const QString& target,
                          const core::CancellationToken&) override {
        QStringList out;
        for (const auto& t : texts) out << target + ":" + t;
        return out;
    }
};

}  // namespace

TEST(CaptionTranslationCatalog, BuildsSortedOptions) {
    const auto options =
        Catalog::buildOptions({"en", "de", "fr", "ja"}, {"en_US", "de_DE"}, {"fr_FR"});
    ASSERT_EQ(options.size(), 4);
    QStringList names;
    for (const auto& o : options) names << o.displayName;
    EXPECT_EQ(names, (QStringList{"English", "French", "German", "Japanese"}));
    for (const auto& o : options) {
        EXPECT_TRUE(o.isTranslationTarget);
        EXPECT_EQ(o.isTranscriptionSource, o.code != "ja") << o.code.toStdString();
    }
    const auto dedup = Catalog::buildOptions({"zh-Hans", "zh-Hant", "", "de"}, {}, {});
    ASSERT_EQ(dedup.size(), 2);
    EXPECT_EQ(dedup[0].code, "zh");
    EXPECT_EQ(dedup[0].displayName, "Chinese");
}

TEST(CaptionTranslationCatalog, RefreshOnceAndLookups) {
    std::atomic<int> calls{0};
    Catalog catalog(sampleSources(&calls, 100));
    EXPECT_FALSE(catalog.isTranslationOnly("ja"));
    catalog.refresh();
    catalog.refresh();  // already running: ignored
    EXPECT_TRUE(catalog.isRefreshing());
    waitForRefresh(catalog);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_TRUE(catalog.isLoaded());
    EXPECT_EQ(catalog.languages().size(), 4);
    EXPECT_TRUE(catalog.isTranslationOnly("JA"));
    EXPECT_FALSE(catalog.isTranslationOnly("de"));
    EXPECT_FALSE(catalog.isTranslationOnly("xx"));

    // A picker that appears over a loaded catalog does not refresh it.
    CaptionTranslationPickerViewModel model(catalog, "en", {});
    model.appear();
    EXPECT_FALSE(catalog.isRefreshing());
    EXPECT_EQ(calls.load(), 1);
}

TEST(CaptionTranslationPicker, NoteButtonAndTranslatingState) {
    Catalog catalog(sampleSources());
    TranslationProvider::setShared(std::make_shared<FakeProvider>());
    QPromise<void>* running = nullptr;
    std::shared_ptr<TranslationSession> received;
    CaptionTranslationPicker picker(catalog, "en", [&](std::shared_ptr<TranslationSession> s) {
        received = s;
        running->start();
        return running->future();
    });
    picker.resize(360, 120);
    picker.show();
    waitForRefresh(catalog);
    QCoreApplication::processEvents();

    QComboBox* menu = picker.languageMenu();
    ASSERT_EQ(menu->count(), 5);
    EXPECT_EQ(menu->itemText(0), "Off");
    EXPECT_TRUE(picker.translateButton()->isHidden());
    EXPECT_TRUE(picker.noteLabel()->isHidden());

    menu->setCurrentIndex(menu->findData("ja"));
    EXPECT_FALSE(picker.noteLabel()->isHidden());
    EXPECT_FALSE(picker.translateButton()->isHidden());
    menu->setCurrentIndex(menu->findData("de"));
    EXPECT_TRUE(picker.noteLabel()->isHidden());

    // Translating: the button reads "Translating…" and cannot be pressed.
    QPromise<void> first;
    running = &first;
    QTest::mouseClick(picker.translateButton(), Qt::LeftButton);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->sourceLanguage(), "en");
    EXPECT_EQ(received->targetLanguage(), "de");
    EXPECT_EQ(received->translate({"hello"}), QStringList{"de:hello"});
    EXPECT_EQ(picker.translateButton()->text(), "Translating…");
    EXPECT_FALSE(picker.translateButton()->isEnabled());
    picker.grab().save("/tmp/caption_translation_picker_busy.png");
    first.finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.translateButton()->isEnabled(); }, 5000));
    EXPECT_EQ(picker.translateButton()->text(), "Translate captions");

    // A failed translation also gives the button back.
    QPromise<void> second;
    running = &second;
    received.reset();
    QTest::mouseClick(picker.translateButton(), Qt::LeftButton);
    ASSERT_TRUE(received);
    EXPECT_FALSE(picker.translateButton()->isEnabled());
    second.setException(std::make_exception_ptr(TranslationError("failed")));
    second.finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.translateButton()->isEnabled(); }, 5000));

    menu->setCurrentIndex(menu->findData("ja"));
    picker.grab().save("/tmp/caption_translation_picker.png");
    menu->setCurrentIndex(0);
    EXPECT_TRUE(picker.translateButton()->isHidden());
    TranslationProvider::setShared(nullptr);
}

TEST(CaptionTranslationPicker, SaysWhenTranslationIsUnavailable) {
    Catalog::Sources none = sampleSources();
    none.translationLanguages = [] { return QStringList{}; };
    Catalog catalog(none);
    CaptionTranslationPicker picker(catalog, "en", {});
    picker.resize(360, 100);
    picker.show();
    waitForRefresh(catalog);
    QCoreApplication::processEvents();
    EXPECT_EQ(picker.languageMenu()->count(), 1);
    EXPECT_TRUE(picker.viewModel().isUnavailable());
    const auto labels = picker.findChildren<QLabel*>();
    const bool shown = std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
        return !l->isHidden() && l->text().startsWith("Translation is unavailable");
    });
    EXPECT_TRUE(shown);
    picker.grab().save("/tmp/caption_translation_picker_unavailable.png");
}

TEST(TranslationProvider, TranslatesThroughTheLanguageModel) {
    using Server = vantorel::testing::LanguageModelTestServer;
    std::atomic<int> requests{0};
    Server server([&](const Server::Received& received) {
        ++requests;
        const QJsonArray messages = received.body.value("messages").toArray();
        const QJsonArray lines =
            QJsonDocument::fromJson(messages.last().toObject().value("content").toString().toUtf8())
                .array();
        QJsonArray out;
        for (const auto& l : lines) out.append("DE " + l.toString());
        return Server::chat(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"lines", out}}).toJson(QJsonDocument::Compact)));
    });
    platform::HttpLanguageModelBackend::Config config;
    config.baseURLs = {server.baseURL()};
    auto backend = std::make_shared<platform::HttpLanguageModelBackend>(config);
    LanguageModelTranslationProvider provider(backend);

    QStringList input;
    for (int i = 0; i < LanguageModelTranslationProvider::kBatchSize + 5; ++i)
        input << QString("line %1").arg(i);
    QStringList output;
    bool available = false;
    QStringList languages;
    std::thread worker([&] {
        available = provider.isAvailable();
        languages = provider.supportedLanguages();
        output = provider.translate(input, "en", "de", core::CancellationToken::none());
    });
    worker.join();
    EXPECT_TRUE(available);
    EXPECT_TRUE(languages.contains("de"));
    ASSERT_EQ(output.size(), input.size());
    EXPECT_EQ(output[0], "DE line 0");
    EXPECT_EQ(output.last(), input.last().prepend("DE "));
    EXPECT_EQ(requests.load(), 2);
}

TEST(TranslationProvider, WrongLineCountOrNoModelFails) {
    using Server = vantorel::testing::LanguageModelTestServer;
    Server server(
        [](const Server::Received&) { return Server::chat(R"({"lines": ["only one"]})"); });
    platform::HttpLanguageModelBackend::Config config;
    config.baseURLs = {server.baseURL()};
    LanguageModelTranslationProvider provider(
        std::make_shared<platform::HttpLanguageModelBackend>(config));
    bool threw = false;
    std::thread worker([&] {
        try {
            provider.translate({"a", "b"}, "en", "fr", core::CancellationToken::none());
        } catch (const TranslationError&) {
            threw = true;
        }
    });
    worker.join();
    EXPECT_TRUE(threw);

    platform::HttpLanguageModelBackend::Config nowhere;
    nowhere.baseURLs = {"http://127.0.0.1:9"};
    nowhere.probeTimeoutMs = 500;
    LanguageModelTranslationProvider offline(
        std::make_shared<platform::HttpLanguageModelBackend>(nowhere));
    QStringList languages{"x"};
    bool offlineThrew = false;
    std::thread second([&] {
        languages = offline.supportedLanguages();
        try {
            offline.translate({"a"}, "en", "fr", core::CancellationToken::none());
        } catch (const TranslationError&) {
            offlineThrew = true;
        }
    });
    second.join();
    EXPECT_TRUE(languages.isEmpty());
    EXPECT_TRUE(offlineThrew);
}

#include "captions/caption_translation_catalog.h"
#include "captions/caption_translation_picker_view_model.h"
#include "captions/caption_translation_test_support.h"
#include "captions/translation_provider.h"

#include "platform/language_model_http.h"
#include "testing/language_model_test_server.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

using namespace vantorel;
using namespace vantorel::captions;
using Catalog = CaptionTranslationCatalog;
using testing_support::sampleSources;
using testing_support::waitForRefresh;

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

#include "treatments/model/audio_adjustments.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace vantorel::treatments {
namespace {

AudioAdjustments with(const std::function<void(AudioAdjustments&)>& change) {
    AudioAdjustments a;
    change(a);
    return a;
}

double decibels(double gain) {
    return 20 * std::log10(gain);
}

TEST(AudioAdjustmentsTest, WorkedGains) {
    struct Case {
        const char* name;
        AudioAdjustments value;
        double gain;
    };
    const Case cases[] = {
        {"default", {}, 1.0},
        {"volume 2", with([](auto& a) { a.volume = 2; }), 2.0},
        {"gain 6 dB", with([](auto& a) { a.gainDb = 6; }), 1.99526},
        {"half volume, -6 dB", with([](auto& a) {
             a.volume = 0.5;
             a.gainDb = -6;
         }),
         0.25059},
        {"volume 2, +24 dB", with([](auto& a) {
             a.volume = 2;
             a.gainDb = 24;
         }),
         31.698},
        {"muted", with([](auto& a) {
             a.isMuted = true;
             a.volume = 2;
             a.gainDb = 12;
         }),
         0.0},
        {"negative volume", with([](auto& a) { a.volume = -0.5; }), 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.value.effectiveSourceGain(), c.gain, 1e-3);
    }
    EXPECT_NEAR(decibels(with([](auto& a) { a.volume = 2; }).effectiveSourceGain()), 6.0, 0.05);
    EXPECT_NEAR(AudioAdjustments{}.duckedSourceGain(), 0.15, 1e-12);
    EXPECT_EQ(AudioAdjustments{}.effectiveVoiceOverGain(), 1.0);
    // Mute is the soundtrack's alone.
    EXPECT_EQ(with([](auto& a) { a.isMuted = true; }).effectiveVoiceOverGain(), 1.0);
    EXPECT_EQ(with([](auto& a) { a.duckAmount = 1.4; }).duckedSourceGain(), 0.0);
    EXPECT_EQ(with([](auto& a) { a.duckAmount = -0.5; }).duckedSourceGain(), 1.0);
    EXPECT_EQ(with([](auto& a) { a.duckOriginalWhenVoiceOver = false; }).duckedSourceGain(), 1.0);
    EXPECT_NEAR(with([](auto& a) {
                    a.voiceOverVolume = 0.5;
                    a.voiceOverGainDb = 6;
                }).effectiveVoiceOverGain(),
                0.99763, 1e-4);
}

TEST(AudioAdjustmentsTest, DecodingIsStrictAndRoundTrips) {
    const AudioAdjustments value = with([](auto& a) {
        a.volume = 1.5;
        a.isMuted = true;
        a.voiceOverGainDb = -3.5;
        a.duckOriginalWhenVoiceOver = false;
        a.duckAmount = 0.4;
    });
    EXPECT_EQ(AudioAdjustments::fromJSON(value.toJSONText()), value);
    EXPECT_EQ(AudioAdjustments{}.toJson().size(), 7);

    QJsonObject extra = value.toJson();
    extra.insert("loudnessTarget", -14);
    const QString extraText = core::json::toText(extra);
    const AudioAdjustments decoded = AudioAdjustments::fromJSON(extraText);
    EXPECT_EQ(decoded, value);
    EXPECT_FALSE(decoded.toJSONText()->contains("loudnessTarget"));

    auto variant = [&](const std::function<void(QJsonObject&)>& change) {
        QJsonObject o = value.toJson();
        change(o);
        return std::optional<QString>(core::json::toText(o));
    };
    const std::optional<QString> broken[] = {
        std::nullopt,
        QString(),
        QStringLiteral("{"),
        QStringLiteral("{}"),
        variant([](auto& o) { o.remove("duckOriginalWhenVoiceOver"); }),
        variant([](auto& o) { o.remove("volume"); }),
        variant([](auto& o) { o.insert("isMuted", "true"); }),
        variant([](auto& o) { o.insert("duckAmount", QJsonValue::Null); }),
        variant([](auto& o) { o.insert("gainDb", QJsonObject{}); }),
    };
    for (const auto& t : broken) {
        SCOPED_TRACE(t.value_or("<none>").toStdString());
        EXPECT_TRUE(AudioAdjustments::fromJSON(t).isDefault());
    }
    EXPECT_FALSE(
        with([](auto& a) { a.gainDb = std::numeric_limits<double>::infinity(); }).toJSONText());
}

TEST(AudioAdjustmentsTest, DefaultIsExact) {
    EXPECT_TRUE(AudioAdjustments{}.isDefault());
    EXPECT_TRUE(with([](auto& a) { a.gainDb = -0.0; }).isDefault());
    EXPECT_FALSE(with([](auto& a) { a.duckAmount = 0.8500001; }).isDefault());
    EXPECT_FALSE(with([](auto& a) { a.duckOriginalWhenVoiceOver = false; }).isDefault());
    EXPECT_FALSE(with([](auto& a) { a.voiceOverGainDb = 1; }).isDefault());
}

}  // namespace
}  // namespace vantorel::treatments

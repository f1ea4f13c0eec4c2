/*
 * Pins down the JSON form of a brand kit: which keys must be present, which fall back to defaults,
 * which values make decoding throw, and that encoding followed by decoding gives an equal kit.
 * Most cases start from a minimal valid object or from the default kit, change one thing and pass
 * the result through fromJson() or toJson(). The stored text forms and key counts are checked
 * literally, so a change to the format shows up here before it meets libraries already saved.
 */
#include "brandkit/brand_kit.h"

#include "core/record_coding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace vantorel::brandkit;
using vantorel::captions::CaptionFont;
using vantorel::captions::CaptionStyle;
using vantorel::core::json::DecodeError;

namespace {

// The twelve keys a stored kit must carry.
QJsonObject requiredKeys() {
    // The colours, position, opacity and size differ from those of the default kit, so a decoder
    // that quietly put defaults in their place would be caught. Positions and sizes are stored as
    // display labels such as "Top Left", not as enumerator names.
    return QJsonObject{{"primaryColorHex", "#112233"},
                       {"secondaryColorHex", "#445566"},
                       {"defaultFont", "Impact"},
                       {"defaultCaptionStyle", CaptionStyle{}.toJson()},
                       {"watermarkPosition", "Top Left"},
                       {"watermarkOpacity", 0.5},
                       {"watermarkSize", "Large"},
                       {"logoOffsetX", 0.2},
                       {"logoOffsetY", 0.3},
                       {"logoSizeFraction", 0.1},
                       {"useCustomPosition", true},
                       {"isEnabled", false}};
}

// A complete custom font entry, from which a case can remove a key to make it invalid.
QJsonObject fontObject() {
    return QJsonObject{{"id", "6F1C2D3E-4A5B-4C6D-8E9F-0A1B2C3D4E5F"},
                       {"displayName", "Brand Sans"},
                       {"filePath", "/tmp/brand.ttf"},
                       {"familyName", "Brand Sans"},
                       {"isDefault", true}};
}

}  // namespace

TEST(BrandKit, DefaultKitValues) {
    const BrandKit kit = BrandKit::makeDefault();
    EXPECT_EQ(vantorel::core::coding::uuidText(kit.id), "00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(kit.id, BrandKit::defaultKitID());
    EXPECT_EQ(kit.name, "Default");
    EXPECT_TRUE(kit.clientName.isEmpty());
    // Both dates come from a single reading of the clock; two readings could differ by a
    // millisecond and fail this now and then.
    EXPECT_EQ(kit.createdAt, kit.updatedAt);
    // The five seconds leave room for a slow test run.
    EXPECT_LE(qAbs(kit.createdAt.msecsTo(QDateTime::currentDateTimeUtc())), 5000);
    EXPECT_EQ(kit.primaryColorHex, "#6366F1");
    EXPECT_EQ(kit.secondaryColorHex, "#EC4899");
    EXPECT_EQ(kit.watermarkPosition, WatermarkPosition::bottomRight);
    EXPECT_DOUBLE_EQ(kit.watermarkOpacity, 0.8);
    EXPECT_EQ(kit.watermarkSize, WatermarkSize::medium);
    EXPECT_DOUBLE_EQ(kit.logoSizeFraction, 0.15);
    EXPECT_EQ(kit.aspectRatio, vantorel::exporting::ExportAspectRatio::portrait);
    EXPECT_EQ(kit.autoTransition, BrandAutoTransition::dissolve);
    EXPECT_EQ(kit.defaultBorderStyle, vantorel::captions::ClipBorderStyle{});
    EXPECT_EQ(kit.headlineStyle, BrandHeadlineStyle{});
    // The caption style is the kit style over "clean" at size large.
    EXPECT_EQ(kit.defaultCaptionStyle, kit.makeCaptionStyle(BrandKit::defaultLookBase()));
    EXPECT_EQ(kit.defaultCaptionStyle.size, vantorel::captions::CaptionSize::large);
    // The primary colour becomes the caption text colour, replacing whatever the base look had.
    EXPECT_EQ(kit.defaultCaptionStyle.textColorHex, "#6366F1");
    // Same id every time; the dates are "now".
    EXPECT_EQ(BrandKit::makeDefault().id, kit.id);
}

// Dates are stored as seconds since 1 January 2001 UTC, with milliseconds as the fraction: 90 s
// and 250 ms give 90.25. Earlier dates are negative, so the Unix epoch, 11323 days before, gives
// -11323 * 86400 = -978307200.
TEST(BrandKit, ReferenceDateEncoding) {
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_DOUBLE_EQ(referenceDateSeconds(reference), 0.0);
    EXPECT_DOUBLE_EQ(referenceDateSeconds(reference.addSecs(90).addMSecs(250)), 90.25);
    EXPECT_EQ(dateFromReferenceSeconds(-1.5), reference.addMSecs(-1500));
    const QDateTime unixEpoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    EXPECT_DOUBLE_EQ(referenceDateSeconds(unixEpoch), -978307200.0);

    BrandKit kit = BrandKit::makeDefault();
    kit.createdAt = reference.addDays(9000).addMSecs(123);
    // 9000 days are 777600000 s. A double still resolves well below a millisecond at that size, so
    // the .123 survives.
    EXPECT_DOUBLE_EQ(kit.toJson().value("createdAt").toDouble(), 9000 * 86400.0 + 0.123);
}

TEST(BrandKit, OnlyTheTwelveRequiredKeysDecodeToDefaults) {
    // Taken before decoding: a kit without dates gets the current time, which cannot be earlier
    // than this.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const BrandKit kit = BrandKit::fromJson(requiredKeys());
    // A kit stored without an id takes the fixed default id, not a random one, so it has the same
    // identity at each load.
    EXPECT_EQ(kit.id, BrandKit::defaultKitID());
    EXPECT_EQ(kit.name, "Default");
    EXPECT_TRUE(kit.clientName.isEmpty());
    EXPECT_GE(kit.createdAt, before);
    EXPECT_EQ(kit.createdAt, kit.updatedAt);
    EXPECT_FALSE(kit.logoPath || kit.ctaPath || kit.introVideoPath || kit.outroVideoPath);
    EXPECT_TRUE(kit.ctaEnabled && kit.introEnabled && kit.outroEnabled);
    EXPECT_FALSE(kit.applyToAllNewClips);
    EXPECT_EQ(kit.keywordHighlightColorHex, "#FACC15");
    EXPECT_EQ(kit.autoTransition, BrandAutoTransition::dissolve);
    EXPECT_EQ(kit.aspectRatio, vantorel::exporting::ExportAspectRatio::portrait);
    EXPECT_EQ(kit.defaultBorderStyle, vantorel::captions::ClipBorderStyle{});
    EXPECT_EQ(kit.headlineStyle, BrandHeadlineStyle{});
    EXPECT_DOUBLE_EQ(kit.ctaOffsetY, 0.82);
    EXPECT_DOUBLE_EQ(kit.ctaSizeFraction, 0.22);
    // Required values are taken as stored.
    EXPECT_EQ(kit.defaultFont, CaptionFont::impact);
    EXPECT_EQ(kit.watermarkPosition, WatermarkPosition::topLeft);
    EXPECT_EQ(kit.watermarkSize, WatermarkSize::large);
    EXPECT_TRUE(kit.useCustomPosition);
    EXPECT_FALSE(kit.isEnabled);
}

// Each row changes one key of an otherwise valid object, so the outcome can be put down to that
// key. For the optional keys tried here, null counts as absent and gives the default, while a
// wrong type or an unknown label throws instead of falling back. Numbers are not checked for
// range: an opacity of 3.5 is kept as it is.
TEST(BrandKit, DecodingTable) {
    struct Case {
        const char* name;
        const char* key;
        // Null is different from undefined: it stays in the object as a stored value, which a
        // required key rejects.
        QJsonValue value;  // undefined: remove the key
        bool decodes;
    } cases[] = {
        {"every required key missing fails: secondary colour", "secondaryColorHex",
         QJsonValue::Undefined, false},
        {"required font missing", "defaultFont", QJsonValue::Undefined, false},
        {"required caption style missing", "defaultCaptionStyle", QJsonValue::Undefined, false},
        {"required bool null", "isEnabled", QJsonValue::Null, false},
        {"required opacity as text", "watermarkOpacity", "0.5", false},
        {"position in lower case", "watermarkPosition", "top left", false},
        {"size unknown", "watermarkSize", "Huge", false},
        {"font unknown", "defaultFont", "Comic Sans", false},
        {"empty name stays empty", "name", "", true},
        {"null name", "name", QJsonValue::Null, true},
        {"name of another type", "name", 3, false},
        {"transition outside the six", "autoTransition", "spin", false},
        {"transition null", "autoTransition", QJsonValue::Null, true},
        {"transition flash", "autoTransition", "flash", true},
        {"opacity 3.5 kept", "watermarkOpacity", 3.5, true},
        {"bad id text", "id", "not-a-uuid", false},
        {"date as text", "createdAt", "2024-01-01", false},
        {"ctaEnabled of another type", "ctaEnabled", "yes", false},
        {"aspect ratio label", "aspectRatio", "4:5", true},
        {"aspect ratio case name", "aspectRatio", "portrait45", false},
        {"headline style not an object", "headlineStyle", 1, false},
        {"headline style incomplete", "headlineStyle", QJsonObject{{"isBold", true}}, false},
        {"border style with unknown mode", "defaultBorderStyle", QJsonObject{{"mode", "zigzag"}},
         false},
        {"border style empty object", "defaultBorderStyle", QJsonObject{}, true},
        {"custom fonts not a list", "customFonts", "none", false},
        {"custom fonts null", "customFonts", QJsonValue::Null, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject o = requiredKeys();
        if (c.value.isUndefined()) {
            o.remove(c.key);
        } else {
            o.insert(c.key, c.value);
        }
        if (!c.decodes) {
            EXPECT_THROW(BrandKit::fromJson(o), DecodeError);
            continue;
        }
        // Declared outside the macro, because ASSERT_NO_THROW runs its statement in a block of its
        // own and a kit declared there would be gone afterwards.
        BrandKit kit;
        ASSERT_NO_THROW(kit = BrandKit::fromJson(o));
        if (QString(c.key) == "name") {
            // An empty name is a stored value and stays empty; only null is replaced by "Default"
            // here.
            EXPECT_EQ(kit.name, c.value.isNull() ? "Default" : "");
        }
        if (QString(c.key) == "watermarkOpacity") {
            EXPECT_DOUBLE_EQ(kit.watermarkOpacity, 3.5);
        }
        if (QString(c.key) == "autoTransition") {
            EXPECT_EQ(kit.autoTransition, c.value.isNull() ? BrandAutoTransition::dissolve
                                                           : BrandAutoTransition::flash);
        }
    }
}

// One incomplete font makes the whole kit fail instead of being left out of the list. The complete
// font is decoded first, so the later throw can only come from the removed key.
TEST(BrandKit, CustomFontWithoutIsDefaultFailsTheKit) {
    QJsonObject font = fontObject();
    QJsonObject o = requiredKeys();
    o.insert("customFonts", QJsonArray{font});
    EXPECT_EQ(BrandKit::fromJson(o).customFonts.size(), 1U);
    font.remove("isDefault");
    // The array holds its own copy of the font, so removing the key above does not reach the
    // object until the font is inserted again.
    o.insert("customFonts", QJsonArray{font});
    EXPECT_THROW(BrandKit::fromJson(o), DecodeError);
}

// Many fields are moved away from their defaults first. A field that toJson() or fromJson() forgot
// would otherwise come back as its default and still compare equal.
TEST(BrandKit, RoundTripKeepsEveryField) {
    BrandKit kit = BrandKit::makeDefault();
    kit.id = QUuid::createUuid();
    kit.name = "Acme";
    kit.clientName = "Acme Corp";
    kit.logoPath = "/data/logo.png";
    kit.ctaPath = "/data/cta.png";
    kit.introVideoPath = "/data/intro.mp4";
    kit.outroVideoPath = "/data/outro.mov";
    kit.defaultFont = CaptionFont::georgia;
    kit.watermarkPosition = WatermarkPosition::topRight;
    kit.watermarkSize = WatermarkSize::small;
    kit.watermarkOpacity = 0.35;
    kit.applyToAllNewClips = true;
    kit.customFonts.push_back(BrandCustomFont::fromJson(fontObject()));
    kit.defaultBorderStyle.isEnabled = true;
    kit.defaultBorderStyle.colorHex = "#FF0000";
    kit.aspectRatio = vantorel::exporting::ExportAspectRatio::landscape;
    kit.headlineStyle.duration = 2.5;
    kit.headlineStyle.fontName = CaptionFont::bebasNeue;
    kit.ctaOpacity = 0.6;
    kit.aiEmojisEnabled = true;
    kit.autoTransition = BrandAutoTransition::wipe;
    // Makes the two dates differ, so mixing them up in either direction breaks the equality.
    kit.updatedAt = kit.createdAt.addMSecs(1234);

    const QJsonObject json = kit.toJson();
    // The 35 keys of a kit without asset paths plus the four paths set above. A new stored field
    // changes this number and the 35 in the next case.
    EXPECT_EQ(json.size(), 39);
    EXPECT_EQ(json.value("id").toString(), vantorel::core::coding::uuidText(kit.id));
    EXPECT_EQ(json.value("watermarkPosition").toString(), "Top Right");
    EXPECT_EQ(json.value("aspectRatio").toString(), "16:9");
    EXPECT_EQ(BrandKit::fromJson(json), kit);
    // Through text as the store writes it.
    const auto reread = QJsonDocument::fromJson(QJsonDocument(json).toJson()).object();
    EXPECT_EQ(BrandKit::fromJson(reread), kit);
}

TEST(BrandKit, AbsentPathsAreLeftOutAndDatesDecideEquality) {
    const BrandKit kit = BrandKit::makeDefault();
    const QJsonObject json = kit.toJson();
    // An unset path is left out altogether instead of being written as null, which accounts for
    // the four keys fewer than in a kit with its paths set.
    EXPECT_EQ(json.size(), 35);
    for (const char* key : {"logoPath", "ctaPath", "introVideoPath", "outroVideoPath"}) {
        EXPECT_FALSE(json.contains(key)) << key;
    }
    BrandKit later = kit;
    // One millisecond is enough to make kits unequal, so two separate makeDefault() results may
    // differ although their ids match.
    later.updatedAt = kit.updatedAt.addMSecs(1);
    EXPECT_NE(later, kit);
}

// Unlike a kit, a headline style has no defaults for missing keys. The key list is taken from
// toJson(), so a newly written field is tested without touching this loop and must be required by
// the decoder as well.
TEST(BrandHeadlineStyle, DecodesStrictly) {
    const BrandHeadlineStyle style;
    EXPECT_EQ(BrandHeadlineStyle::fromJson(style.toJson()), style);
    for (const QString& key : style.toJson().keys()) {
        SCOPED_TRACE(key.toStdString());
        QJsonObject o = style.toJson();
        o.remove(key);
        EXPECT_THROW(BrandHeadlineStyle::fromJson(o), DecodeError);
    }
    QJsonObject o = style.toJson();
    o.insert("fontName", "Papyrus");
    EXPECT_THROW(BrandHeadlineStyle::fromJson(o), DecodeError);
}

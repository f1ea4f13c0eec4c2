// Stored export settings (current and older form, the frame-rate mark, the
// retired folder) and the output geometry.
#include "export/model/export_settings.h"
#include "core/app_paths.h"
#include "core/json.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QSettings>

using namespace vantorel;
using namespace vantorel::exporting;

namespace {

// Both stored entries live in the application's shared QSettings, not in the fixture, so they are
// cleared before and after each test. Otherwise a document or mark left by one test would decide
// what load() returns in the next.
class StoredExportSettings : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        QSettings s;
        s.remove(ExportSettings::settingsKey());
        s.remove(ExportSettings::frameRateExplicitlySetKey());
    }
    static void store(const QJsonObject& o) {
        QSettings().setValue(ExportSettings::settingsKey(), core::json::toText(o));
    }
    // The current form with every required key.
    static QJsonObject current() {
        // The folder is not a retired one, so load() has to return it as it is, and the rate of 30
        // shows whether the rate mark let it through or turned it into 0.
        ExportSettings s = ExportSettings::defaults();
        s.outputFolder = QStringLiteral("/data/exports");
        s.frameRate = 30;
        return s.toJson();
    }
    // The older 17-key form.
    static QJsonObject legacy() {
        return QJsonObject{{"codec", "H.265"},
                           {"resolution", "1080p Square"},
                           {"bitratePreset", "Archive (25 Mbps)"},
                           {"quality", "Medium"},
                           {"outputFolder", "/Users/x/Movies/Vantorel Exports/Shorts"},
                           {"filenamePattern", "clip_{number}"},
                           {"frameRate", 60},
                           {"burnInCaptions", false},
                           {"exportSRT", true},
                           {"exportFCPXML", true},
                           {"openFolderAfterExport", false},
                           {"sendNotification", false},
                           {"hookFrameEnabled", true},
                           {"hookFrameDuration", 1.2},
                           {"fcpLibraryPath", "/lib.fcpbundle"},
                           {"copyMediaToFCPLibrary", true},
                           {"openFCPAfterExport", true}};
    }
};

TEST_F(StoredExportSettings, NothingStoredGivesDefaultsInTheDataFolder) {
    // The mark is set with no document behind it: it only lets a stored rate through and supplies
    // none itself, so the rate stays 0.
    ExportSettings::setFrameRateExplicitlySet(true);
    const ExportSettings s = ExportSettings::load();
    EXPECT_EQ(s, ExportSettings::defaults());
    EXPECT_EQ(s.outputFolder, core::AppPaths::exportsDir());
    EXPECT_EQ(s.frameRate, 0);
}

TEST_F(StoredExportSettings, SaveThenLoadKeepsEveryField) {
    ExportSettings s = ExportSettings::defaults();
    s.codec = ExportCodec::h265;
    s.aspectRatio = ExportAspectRatio::portrait45;
    s.outputSize = ExportOutputSize::uhd4K;
    s.bitratePreset = BitratePreset::highQuality;
    s.quality = core::ExportQuality::low;
    s.outputFolder = QStringLiteral("/srv/out");
    s.filenamePattern = core::FilenamePattern::titleScore;
    s.frameRate = 24;
    s.exportSRT = s.exportTXT = true;
    s.openFolderAfterExport = s.sendNotification = false;
    s.fcpLibraryPath = QStringLiteral("/lib.fcpbundle");
    s.copyMediaToFCPLibrary = s.openFCPAfterExport = true;
    s.captionOffsetSeconds = -0.25;
    s.setEditorHandoffFormat(EditorHandoffFormat::both);
    // load() returns a resolution derived from shape and size, so the expected value has to carry
    // the same one; a stale resolution could make the comparison below fail.
    s.resolution = ExportSettings::deriveResolution(s.aspectRatio, s.outputSize);
    s.save();
    // Without the mark, load() would give back 0 in place of the stored 24.
    ExportSettings::setFrameRateExplicitlySet(true);
    EXPECT_EQ(ExportSettings::load(), s);
}

// Each case stores one document and one mark, then checks which road load() took: the current
// form, the older form when the current one fails, or the defaults when neither reads. The folder
// tells the first two apart, since a retired folder is swapped for the default on the first road
// and kept on the second.
TEST_F(StoredExportSettings, LoadRoads) {
    struct Case {
        const char* name;
        QJsonObject document;
        // False turns the loaded rate into 0 whatever the document holds: the 30 of the current
        // form and the 60 of the older one both come back as 0 below.
        bool rateMark;
        QString folder;  // expected
        int frameRate;
        ExportAspectRatio aspect;
        ExportCodec codec;
    };
    QJsonObject retired = current();
    retired["outputFolder"] = "/home/x/Movies/Vantorel Exports/Shorts";
    QJsonObject emptyFolder = current();
    emptyFolder["outputFolder"] = "";
    // The string under exportTXT fails the whole current form although the key is optional. The
    // older form ignores that key, so codec and shape still come through.
    QJsonObject badTxt = legacy();  // the current form fails; the older one reads
    badTxt["exportTXT"] = "yes";
    const QString defaults = core::AppPaths::exportsDir();
    const std::vector<Case> cases{
        {"current, rate not picked", current(), false, "/data/exports", 0,
         ExportAspectRatio::portrait, ExportCodec::h264},
        {"current, rate picked", current(), true, "/data/exports", 30, ExportAspectRatio::portrait,
         ExportCodec::h264},
        {"current, retired folder", retired, true, defaults, 30, ExportAspectRatio::portrait,
         ExportCodec::h264},
        {"current, empty folder", emptyFolder, true, defaults, 30, ExportAspectRatio::portrait,
         ExportCodec::h264},
        // The older keys read as the current form too, retired folder and all.
        {"older keys read as current", legacy(), true, defaults, 60, ExportAspectRatio::square,
         ExportCodec::h265},
        {"only the older form reads: folder kept", badTxt, false,
         "/Users/x/Movies/Vantorel Exports/Shorts", 0, ExportAspectRatio::square,
         ExportCodec::h265},
        {"unreadable", QJsonObject{{"codec", "VP9"}}, true, defaults, 0,
         ExportAspectRatio::portrait, ExportCodec::h264},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.document);
        ExportSettings::setFrameRateExplicitlySet(c.rateMark);
        const ExportSettings s = ExportSettings::load();
        EXPECT_EQ(s.outputFolder, c.folder);
        EXPECT_EQ(s.frameRate, c.frameRate);
        EXPECT_EQ(s.aspectRatio, c.aspect);
        EXPECT_EQ(s.codec, c.codec);
        EXPECT_EQ(s.resolution, ExportSettings::deriveResolution(s.aspectRatio, s.outputSize));
    }
    // The loop ended on the unreadable document, so the older form is stored again to check fields
    // the table leaves out. Its exportFCPXML of true becomes the Final Cut hand-off, and the "yes"
    // is not carried over.
    store(badTxt);
    const ExportSettings migrated = ExportSettings::load();
    EXPECT_FALSE(migrated.exportTXT);
    EXPECT_TRUE(migrated.exportSRT);
    EXPECT_EQ(migrated.editorHandoffFormat(), EditorHandoffFormat::finalCut);
    EXPECT_EQ(migrated.outputSize, ExportOutputSize::hd1080);
}

TEST(ExportSettingsJson, DecodingRules) {
    const QJsonObject base = ExportSettings::defaults().toJson();
    // Starts from a complete, valid document and changes only the given keys, so a refusal can
    // only come from those keys.
    auto with = [&](std::initializer_list<std::pair<const char*, QJsonValue>> changes) {
        QJsonObject o = base;
        for (const auto& [key, value] : changes) {
            // Undefined takes the key out, while a null such as QJsonValue() goes in as JSON null,
            // so missing and null can be tested apart.
            if (value.isUndefined()) {
                o.remove(key);
            } else {
                o[key] = value;
            }
        }
        return ExportSettings::fromJson(o);
    };
    const QJsonValue missing = QJsonValue(QJsonValue::Undefined);
    // The older resolution only fills a missing shape or size.
    auto square =
        with({{"resolution", "1080p Square"}, {"aspectRatio", missing}, {"outputSize", missing}});
    ASSERT_TRUE(square);
    EXPECT_EQ(square->aspectRatio, ExportAspectRatio::square);
    EXPECT_EQ(square->outputSize, ExportOutputSize::hd1080);
    // With shape and size both present, the resolution text counts for nothing: the document says
    // 720p, but 4:5 and 4K decide and give portrait1080p.
    auto derived = with(
        {{"resolution", "720p (720\u00D71280)"}, {"aspectRatio", "4:5"}, {"outputSize", "4K"}});
    ASSERT_TRUE(derived);
    EXPECT_EQ(derived->resolution, ExportResolution::portrait1080p);
    // Optional keys: missing or null is fine, a wrong type is not.
    EXPECT_TRUE(with({{"exportTXT", missing}, {"captionOffsetSeconds", QJsonValue()}}));
    EXPECT_FALSE(with({{"exportTXT", "true"}}));
    EXPECT_FALSE(with({{"editorHandoffFormatStored", "Avid"}}));
    EXPECT_FALSE(with({{"burnInCaptions", missing}}));
    EXPECT_FALSE(with({{"codec", "h264"}}));  // raw values match exactly
    EXPECT_FALSE(with({{"frameRate", 29.97}}));
    // The hand-off choice wins over the older switch and is left out when absent.
    auto both = with({{"editorHandoffFormatStored", "Both"}, {"exportFCPXML", false}});
    ASSERT_TRUE(both);
    EXPECT_EQ(both->editorHandoffFormat(), EditorHandoffFormat::both);
    EXPECT_FALSE(base.contains("editorHandoffFormatStored"));
    ExportSettings s;
    s.setEditorHandoffFormat(EditorHandoffFormat::premiereResolve);
    // The setter keeps the older switch in step, so a reader that knows only exportFCPXML does not
    // take a Premiere / Resolve choice for a Final Cut one.
    EXPECT_FALSE(s.exportFCPXML);
    EXPECT_EQ(s.toJson()["editorHandoffFormatStored"].toString(), "Premiere / Resolve");
}

TEST(ExportSettingsJson, CaptionAndHookCardKeysReadBothWays) {
    // What an older build's reader requires of the document, with its type.
    const std::vector<std::pair<const char*, QJsonValue::Type>> olderRequires = {
        {"codec", QJsonValue::String},
        {"bitratePreset", QJsonValue::String},
        {"quality", QJsonValue::String},
        {"outputFolder", QJsonValue::String},
        {"filenamePattern", QJsonValue::String},
        {"frameRate", QJsonValue::Double},
        {"burnInCaptions", QJsonValue::Bool},
        {"exportFCPXML", QJsonValue::Bool},
        {"openFolderAfterExport", QJsonValue::Bool},
        {"sendNotification", QJsonValue::Bool},
        {"hookFrameEnabled", QJsonValue::Bool},
        {"hookFrameDuration", QJsonValue::Double},
    };
    const QJsonObject written = ExportSettings::defaults().toJson();
    // value() gives Undefined for an absent key, so this one type check also catches a required
    // key that is no longer written.
    for (const auto& [key, type] : olderRequires)
        EXPECT_EQ(written.value(QLatin1String(key)).type(), type) << key;
    EXPECT_TRUE(written.value("burnInCaptions").toBool());
    EXPECT_FALSE(written.value("hookFrameEnabled").toBool());
    EXPECT_DOUBLE_EQ(written.value("hookFrameDuration").toDouble(), 1.5);

    // Documents an older build wrote, holding every value of the old keys.
    struct Case {
        const char* name;
        QJsonObject changes;
        bool loads;
    };
    const Case cases[] = {
        {"written by this build", {}, true},
        {"captions off, card on with its text",
         {{"burnInCaptions", false},
          {"hookFrameEnabled", true},
          {"hookFrameDuration", 1.8},
          {"hookFrameOverlayText", "Watch this"}},
         true},
        {"no card text", {{"hookFrameOverlayText", QJsonValue()}}, true},
        {"card switch of the wrong type", {{"hookFrameEnabled", "yes"}}, false},
        {"no card length", {{"hookFrameDuration", QJsonValue()}}, false},
    };
    for (const Case& c : cases) {
        QJsonObject document = written;
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it) {
            // A null in this table means the key is removed, unlike in DecodingRules, where it is
            // stored as null. "no card length" therefore tests a missing required key and "no card
            // text" a missing optional one.
            if (it.value().isNull())
                document.remove(it.key());
            else
                document.insert(it.key(), it.value());
        }
        const auto read = ExportSettings::fromJson(document);
        EXPECT_EQ(read.has_value(), c.loads) << c.name;
        if (read) {
            // A document with captions off and a card length of 1.8 still equals the defaults: a
            // wrong type in the card switch refuses the document, but the old values themselves
            // make no difference to the settings.
            EXPECT_EQ(*read, ExportSettings::defaults()) << c.name;
        }
    }
}

TEST(ExportSettingsJson, EveryChoiceRoundTripsItsRawValue) {
    auto check = [](const auto& all) {
        using E = typename std::decay_t<decltype(all)>::value_type;
        QSet<QString> texts;
        for (E value : all) {
            texts.insert(rawValue(value));
            EXPECT_EQ(exportChoiceFromRawValue<E>(rawValue(value)), value);
        }
        // The set drops repeats, so equal sizes mean that no two choices share a text; a shared
        // one could read back as only one of them.
        EXPECT_EQ(texts.size(), static_cast<qsizetype>(all.size()));
        // The added space spoils the text even where lower-casing changes nothing: "4:5" would
        // stay valid, but "4:5 " must be refused.
        EXPECT_FALSE(exportChoiceFromRawValue<E>(rawValue(all.front()).toLower() + " "));
    };
    check(allExportCodecs());
    check(allExportResolutions());
    check(allExportAspectRatios());
    check(allExportOutputSizes());
    check(allBitratePresets());
    check(allEditorHandoffFormats());
}

TEST(ExportGeometry, TargetAndCroppedSizes) {
    using A = ExportAspectRatio;
    using Z = ExportOutputSize;
    struct Case {
        A aspect;
        Z size;
        int w, h;
        Dimensions expected;
    };
    // The size gives the short edge and the shape the long one: 4:5 at 1080 is 1080 by 1080 * 5 /
    // 4 = 1350. In the last case a source 360 high still ends at a short edge of 480, and 480 * 16
    // / 9 = 853.3 gives 853, so a target can have an odd side.
    const std::vector<Case> targets{
        {A::portrait, Z::hd720, 1920, 1080, {720, 1280}},
        {A::portrait, Z::uhd4K, 1920, 1080, {2160, 3840}},
        {A::portrait45, Z::hd1080, 1920, 1080, {1080, 1350}},
        {A::classic43, Z::hd720, 1920, 1080, {960, 720}},
        {A::source, Z::hd1080, 3840, 2160, {1920, 1080}},
        {A::source, Z::hd1080, 1080, 1920, {1080, 1920}},
        {A::source, Z::source, 7680, 4320, {7680, 4320}},
        {A::landscape, Z::source, 640, 360, {853, 480}},
    };
    for (const auto& c : targets) {
        EXPECT_EQ(ExportSettings::targetDimensions(c.aspect, c.size, c.w, c.h), c.expected)
            << rawValue(c.aspect).toStdString() << " " << rawValue(c.size).toStdString();
    }
    // What the render is given is even, whatever the target.
    ExportSettings s;
    s.aspectRatio = A::landscape;
    s.outputSize = Z::source;
    EXPECT_EQ(s.outputDimensions(640, 360), Dimensions(852, 480));
    s.aspectRatio = A::source;
    EXPECT_EQ(s.outputDimensions(1081, 721), Dimensions(1080, 720));
    // Dropping the odd pixel, as for 1081 by 721, would leave zero here, so a side stops at 2.
    EXPECT_EQ(s.outputDimensions(1, 1), Dimensions(2, 2));
    EXPECT_EQ(s.croppedOutputDimensions(7680, 4320, 0, 0, 1, 1), Dimensions(3840, 2160));
    // The crop is given in fractions of the frame and covers 960 by 1080 pixels. The short edge
    // comes out at 1080 and the long one at 1080 * 1080 / 960 = 1215, which goes up to the even
    // 1216, whereas 853 above went down.
    EXPECT_EQ(s.croppedOutputDimensions(1920, 1080, 0.25, 0, 0.5, 1), Dimensions(1080, 1216));
    EXPECT_EQ(ExportSettings::evenDimensions(721, 1.0), Dimensions(720, 720));
    EXPECT_EQ(ExportSettings::evenDimensions(1, 3.0).second, 2);
    EXPECT_EQ(ExportSettings::evenDimensions(720, 16.0 / 9.0), Dimensions(1280, 720));
    // A cap on the short edge keeps the shape with even sides.
    s.aspectRatio = A::portrait;
    s.outputSize = Z::hd1080;
    s.maxOutputShortEdge = 361;
    // The long edge follows from the short edge once that is even: 360 * 16 / 9 = 640. Working
    // from 361 would give about 642 and bend the shape.
    EXPECT_EQ(s.outputDimensions(1920, 1080), Dimensions(360, 640));
}

TEST(ExportGeometry, NearestStandardAspect) {
    EXPECT_EQ(nearestStandardAspect(0.5625, 0.08), ExportAspectRatio::portrait);
    // 0.68125 lies halfway between 9:16 (0.5625) and 4:5 (0.8), 0.11875 from each.
    EXPECT_EQ(nearestStandardAspect(0.68125, 1.0), ExportAspectRatio::portrait);  // a tie
    // The nearest shape, 4:5, is 0.1 away and so beyond the limit of 0.08.
    EXPECT_EQ(nearestStandardAspect(0.7, 0.08), std::nullopt);
    EXPECT_EQ(nearestStandardAspect(std::nan(""), 1.0), ExportAspectRatio::portrait);
}

}  // namespace

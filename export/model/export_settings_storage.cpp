/*
 * Turns export settings into stored JSON text and back, and holds the tables that tie each export
 * choice to its text. The tables serve writing, reading and the picker lists alike, so a choice
 * has one spelling and one position. Saving writes the whole object under one QSettings key;
 * loading tries the current form, then the older one, then falls back to the defaults. The readers
 * signal a bad key by throwing DecodeError, which fromJson and fromLegacyJson catch and turn into
 * an empty result. The mark for a picked frame rate lives under its own key and decides whether
 * load keeps the stored rate.
 */
#include "core/app_paths.h"
#include "core/json.h"
#include "export/model/export_progress.h"
#include "export/model/export_settings.h"

#include <QSettings>

#include <array>
#include <cmath>

namespace vantorel::exporting {

namespace json = core::json;

namespace {

// One row per enumerator. The row order is the picker order, and the text is both shown and
// stored, so rewording a row makes settings saved with the old wording unreadable for that choice.
template <typename E, size_t N>
using RawTable = std::array<std::pair<E, const char*>, N>;

constexpr RawTable<ExportCodec, 2> kCodecs{
    {{ExportCodec::h264, "H.264"}, {ExportCodec::h265, "H.265"}}};
// The multiplication sign is outside ASCII, which is why raw and lookup decode the table texts as
// UTF-8 and do not treat them as Latin-1.
constexpr RawTable<ExportResolution, 6> kResolutions{{
    {ExportResolution::source, "Source Quality"},
    {ExportResolution::portrait720p, "720p (720\u00D71280)"},
    {ExportResolution::portrait1080p, "1080p (1080\u00D71920)"},
    {ExportResolution::portrait4K, "4K (2160\u00D73840)"},
    {ExportResolution::landscape1080p, "1080p Landscape"},
    {ExportResolution::square1080p, "1080p Square"},
}};
// "Source" is also a text in the size table. The two cannot be confused, because each lookup
// searches only the table of the enum it was asked for.
constexpr RawTable<ExportAspectRatio, 6> kAspects{{
    {ExportAspectRatio::source, "Source"},
    {ExportAspectRatio::portrait, "9:16"},
    {ExportAspectRatio::portrait45, "4:5"},
    {ExportAspectRatio::square, "1:1"},
    {ExportAspectRatio::classic43, "4:3"},
    {ExportAspectRatio::landscape, "16:9"},
}};
constexpr RawTable<ExportOutputSize, 4> kSizes{{
    {ExportOutputSize::source, "Source"},
    {ExportOutputSize::hd720, "720p"},
    {ExportOutputSize::hd1080, "1080p"},
    {ExportOutputSize::uhd4K, "4K"},
}};
// The bit rates here are only part of the text; changing a number changes the stored value but
// sets no encoder rate in this table.
constexpr RawTable<BitratePreset, 3> kBitrates{{
    {BitratePreset::social, "Social (8 Mbps)"},
    {BitratePreset::highQuality, "High Quality (15 Mbps)"},
    {BitratePreset::archive, "Archive (25 Mbps)"},
}};
constexpr RawTable<EditorHandoffFormat, 4> kHandoffs{{
    {EditorHandoffFormat::off, "Off"},
    {EditorHandoffFormat::finalCut, "Final Cut Pro"},
    {EditorHandoffFormat::premiereResolve, "Premiere / Resolve"},
    {EditorHandoffFormat::both, "Both"},
}};
constexpr RawTable<ExportPhase, 3> kPhases{{
    {ExportPhase::preparing, "preparing"},
    {ExportPhase::encoding, "encoding"},
    {ExportPhase::finalizing, "finalizing"},
}};

// An enumerator without a row gives empty text, which toJson would store and lookup would then
// refuse, so a new enumerator needs its row at the same time.
template <typename E, size_t N>
QString raw(const RawTable<E, N>& table, E value) {
    for (const auto& [v, text] : table) {
        if (v == value) return QString::fromUtf8(text);
    }
    return {};
}

// The comparison is exact, including case and spaces: "H.264" is found, "h.264" is not.
template <typename E, size_t N>
std::optional<E> lookup(const RawTable<E, N>& table, const QString& text) {
    for (const auto& [v, t] : table) {
        if (QString::fromUtf8(t) == text) return v;
    }
    return std::nullopt;
}

// A required choice: missing, mistyped or unknown text fails the decode.
template <typename E>
E requireChoice(const QJsonObject& o, const QString& key) {
    const auto value = exportChoiceFromRawValue<E>(json::requireString(o, key));
    if (!value) throw json::DecodeError(key);
    return *value;
}

// Only an absent key gives an empty result, so a caller's value_or covers old documents that lack
// the key. Text that is present but unknown throws and is not replaced by the fallback.
template <typename E>
std::optional<E> optionalChoice(const QJsonObject& o, const QString& key) {
    const auto text = json::optionalString(o, key);
    if (!text) return std::nullopt;
    const auto value = exportChoiceFromRawValue<E>(*text);
    if (!value) throw json::DecodeError(key);
    return value;
}

// The counterpart of requireChoice for enums of the core namespace, whose texts come from
// core::fromRawValue and not from the tables above.
template <typename E>
E requireCoreChoice(const QJsonObject& o, const QString& key) {
    const auto value = core::fromRawValue<E>(json::requireString(o, key));
    if (!value) throw json::DecodeError(key);
    return *value;
}

// The value is read as 64 bits and checked before narrowing, so 3000000000 fails the decode and
// does not wrap to a negative number.
int requireInt(const QJsonObject& o, const QString& key) {
    const qint64 value = json::requireInt64(o, key);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        throw json::DecodeError(key);
    }
    return static_cast<int>(value);
}

// The 17 fields the older stored form shares with the current one.
void readSharedFields(const QJsonObject& o, ExportSettings& s) {
    // Fields are assigned one at a time, so a throw leaves s half filled. That is harmless for
    // both callers, as their s is local to the try block and is dropped.
    s.bitratePreset = requireChoice<BitratePreset>(o, QStringLiteral("bitratePreset"));
    s.quality = requireCoreChoice<core::ExportQuality>(o, QStringLiteral("quality"));
    s.outputFolder = json::requireString(o, QStringLiteral("outputFolder"));
    s.filenamePattern =
        requireCoreChoice<core::FilenamePattern>(o, QStringLiteral("filenamePattern"));
    s.frameRate = requireInt(o, QStringLiteral("frameRate"));
    // Kept in the document for older builds; the clip's look decides now.
    json::requireBool(o, QStringLiteral("burnInCaptions"));
}

// The hook card keys the stored forms hold for older builds: checked, not kept.
void readRetiredHookFields(const QJsonObject& o) {
    // The results are ignored on purpose; the calls are made for their throw, so a document
    // without these keys is refused.
    json::requireBool(o, QStringLiteral("hookFrameEnabled"));
    json::requireNumber(o, QStringLiteral("hookFrameDuration"));
}

// Keeps "nothing was ever saved" apart from "something was saved but does not parse"; load answers
// both with the defaults.
std::optional<QString> storedDocument() {
    const QVariant value = QSettings().value(ExportSettings::settingsKey());
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value.toString();
}

}  // namespace

QString rawValue(ExportCodec value) {
    return raw(kCodecs, value);
}
QString rawValue(ExportResolution value) {
    return raw(kResolutions, value);
}
QString rawValue(ExportAspectRatio value) {
    return raw(kAspects, value);
}
QString rawValue(ExportOutputSize value) {
    return raw(kSizes, value);
}
QString rawValue(BitratePreset value) {
    return raw(kBitrates, value);
}
QString rawValue(EditorHandoffFormat value) {
    return raw(kHandoffs, value);
}
// Phases are declared with the progress report but share the table helpers here. They have text
// only in this direction: no reverse lookup and no picker list is defined for them.
QString rawValue(ExportPhase value) {
    return raw(kPhases, value);
}

// The header only declares this template, so each enum needs its own specialization beside its
// table. They must stand above fromJson, whose use of requireChoice and optionalChoice
// instantiates them.
template <>
std::optional<ExportCodec> exportChoiceFromRawValue(const QString& text) {
    return lookup(kCodecs, text);
}
template <>
std::optional<ExportResolution> exportChoiceFromRawValue(const QString& text) {
    return lookup(kResolutions, text);
}
template <>
std::optional<ExportAspectRatio> exportChoiceFromRawValue(const QString& text) {
    return lookup(kAspects, text);
}
template <>
std::optional<ExportOutputSize> exportChoiceFromRawValue(const QString& text) {
    return lookup(kSizes, text);
}
template <>
std::optional<BitratePreset> exportChoiceFromRawValue(const QString& text) {
    return lookup(kBitrates, text);
}
template <>
std::optional<EditorHandoffFormat> exportChoiceFromRawValue(const QString& text) {
    return lookup(kHandoffs, text);
}

namespace {

// Copies the first column in row order, which is how a table's order reaches the pickers.
template <typename E, size_t N>
std::vector<E> cases(const RawTable<E, N>& table) {
    std::vector<E> out;
    for (const auto& entry : table) out.push_back(entry.first);
    return out;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. The other lists below work the same way.
const std::vector<ExportCodec>& allExportCodecs() {
    static const auto all = cases(kCodecs);
    return all;
}
const std::vector<ExportResolution>& allExportResolutions() {
    static const auto all = cases(kResolutions);
    return all;
}
const std::vector<ExportAspectRatio>& allExportAspectRatios() {
    static const auto all = cases(kAspects);
    return all;
}
const std::vector<ExportOutputSize>& allExportOutputSizes() {
    static const auto all = cases(kSizes);
    return all;
}
const std::vector<BitratePreset>& allBitratePresets() {
    static const auto all = cases(kBitrates);
    return all;
}
const std::vector<EditorHandoffFormat>& allEditorHandoffFormats() {
    static const auto all = cases(kHandoffs);
    return all;
}

// Both this and includesPremiereResolve are true for both. ExportSettings::setEditorHandoffFormat
// repeats this test inline, so a new format that includes Final Cut has to be added there too.
bool includesFinalCut(EditorHandoffFormat format) {
    return format == EditorHandoffFormat::finalCut || format == EditorHandoffFormat::both;
}

bool includesPremiereResolve(EditorHandoffFormat format) {
    return format == EditorHandoffFormat::premiereResolve || format == EditorHandoffFormat::both;
}

// deriveResolution undoes this split for all six choices. The reverse does not hold, since most
// pairs of shape and size have no combined choice of their own.
std::pair<ExportAspectRatio, ExportOutputSize> splitResolution(ExportResolution resolution) {
    switch (resolution) {
        case ExportResolution::source:
            return {ExportAspectRatio::source, ExportOutputSize::source};
        case ExportResolution::portrait720p:
            return {ExportAspectRatio::portrait, ExportOutputSize::hd720};
        case ExportResolution::portrait1080p:
            return {ExportAspectRatio::portrait, ExportOutputSize::hd1080};
        case ExportResolution::portrait4K:
            return {ExportAspectRatio::portrait, ExportOutputSize::uhd4K};
        case ExportResolution::landscape1080p:
            return {ExportAspectRatio::landscape, ExportOutputSize::hd1080};
        case ExportResolution::square1080p:
            return {ExportAspectRatio::square, ExportOutputSize::hd1080};
    }
    // Reached only by a value outside the enumerators; it gives the same pair as the default
    // settings.
    return {ExportAspectRatio::portrait, ExportOutputSize::hd1080};
}

std::optional<ExportAspectRatio> nearestStandardAspect(double aspect, double tolerance) {
    const double v = std::isnan(aspect) ? 0.05 : std::max(aspect, 0.05);
    const std::array<std::pair<ExportAspectRatio, double>, 5> candidates{{
        {ExportAspectRatio::portrait, 9.0 / 16.0},
        {ExportAspectRatio::portrait45, 0.8},
        {ExportAspectRatio::square, 1.0},
        {ExportAspectRatio::classic43, 4.0 / 3.0},
        {ExportAspectRatio::landscape, 16.0 / 9.0},
    }};
    auto best = candidates.front();
    for (const auto& candidate : candidates) {
        if (std::abs(candidate.second - v) < std::abs(best.second - v)) best = candidate;
    }
    // The limit itself is excluded, so a tolerance of 0 finds nothing even for an exact match.
    if (std::abs(best.second - v) < tolerance) return best.first;
    return std::nullopt;
}

// Loses detail where no combined choice fits: landscape at 4K becomes landscape1080p, and 4:3 at
// any size becomes portrait1080p. Aspect ratio and output size therefore carry the real choice,
// and the resolution must not be used to rebuild them when they are known.
ExportResolution ExportSettings::deriveResolution(ExportAspectRatio aspect, ExportOutputSize size) {
    switch (aspect) {
        case ExportAspectRatio::source:
            return size == ExportOutputSize::source ? ExportResolution::source
                                                    : ExportResolution::portrait1080p;
        case ExportAspectRatio::portrait:
            if (size == ExportOutputSize::hd720) return ExportResolution::portrait720p;
            if (size == ExportOutputSize::uhd4K) return ExportResolution::portrait4K;
            return ExportResolution::portrait1080p;
        case ExportAspectRatio::square:
            return ExportResolution::square1080p;
        case ExportAspectRatio::landscape:
            return ExportResolution::landscape1080p;
        case ExportAspectRatio::portrait45:
        case ExportAspectRatio::classic43:
            return ExportResolution::portrait1080p;
    }
    return ExportResolution::portrait1080p;
}

// The other values come from the member initialisers; the folder is the one default that has to be
// asked for at run time.
ExportSettings ExportSettings::defaults() {
    ExportSettings s;
    s.outputFolder = core::AppPaths::exportsDir();
    return s;
}

QJsonObject ExportSettings::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("codec"), rawValue(codec));
    o.insert(QStringLiteral("resolution"), rawValue(resolution));
    o.insert(QStringLiteral("aspectRatio"), rawValue(aspectRatio));
    o.insert(QStringLiteral("outputSize"), rawValue(outputSize));
    o.insert(QStringLiteral("bitratePreset"), rawValue(bitratePreset));
    o.insert(QStringLiteral("quality"), core::rawValue(quality));
    o.insert(QStringLiteral("outputFolder"), outputFolder);
    o.insert(QStringLiteral("filenamePattern"), core::rawValue(filenamePattern));
    o.insert(QStringLiteral("frameRate"), frameRate);
    // Read by older builds, which require them; neutral values.
    o.insert(QStringLiteral("burnInCaptions"), true);
    o.insert(QStringLiteral("exportSRT"), exportSRT);
    o.insert(QStringLiteral("exportTXT"), exportTXT);
    o.insert(QStringLiteral("exportFCPXML"), exportFCPXML);
    o.insert(QStringLiteral("openFolderAfterExport"), openFolderAfterExport);
    o.insert(QStringLiteral("sendNotification"), sendNotification);
    o.insert(QStringLiteral("hookFrameEnabled"), false);
    o.insert(QStringLiteral("hookFrameDuration"), 1.5);
    o.insert(QStringLiteral("fcpLibraryPath"), fcpLibraryPath);
    o.insert(QStringLiteral("copyMediaToFCPLibrary"), copyMediaToFCPLibrary);
    o.insert(QStringLiteral("openFCPAfterExport"), openFCPAfterExport);
    o.insert(QStringLiteral("captionOffsetSeconds"), captionOffsetSeconds);
    // Leaving the key out keeps the unset state across a save, so editorHandoffFormat() goes on
    // following exportFCPXML after the next load.
    if (editorHandoffFormatStored) {
        o.insert(QStringLiteral("editorHandoffFormatStored"), rawValue(*editorHandoffFormatStored));
    }
    return o;
}

std::optional<ExportSettings> ExportSettings::fromJson(const QJsonObject& o) {
    try {
        ExportSettings s;
        s.codec = requireChoice<ExportCodec>(o, QStringLiteral("codec"));
        // Read first because it supplies the fallback for the two keys below, each on its own. A
        // document with the 4K portrait resolution, aspect "1:1" and no output size becomes square
        // at uhd4K.
        const ExportResolution r = optionalChoice<ExportResolution>(o, QStringLiteral("resolution"))
                                       .value_or(ExportResolution::portrait1080p);
        const auto [aspect, size] = splitResolution(r);
        s.aspectRatio =
            optionalChoice<ExportAspectRatio>(o, QStringLiteral("aspectRatio")).value_or(aspect);
        s.outputSize =
            optionalChoice<ExportOutputSize>(o, QStringLiteral("outputSize")).value_or(size);
        readSharedFields(o, s);
        s.exportSRT = json::optionalBool(o, QStringLiteral("exportSRT")).value_or(false);
        s.exportTXT = json::optionalBool(o, QStringLiteral("exportTXT")).value_or(false);
        s.exportFCPXML = json::requireBool(o, QStringLiteral("exportFCPXML"));
        s.openFolderAfterExport = json::requireBool(o, QStringLiteral("openFolderAfterExport"));
        s.sendNotification = json::requireBool(o, QStringLiteral("sendNotification"));
        readRetiredHookFields(o);
        // The text is dropped; the call only lets a value of the wrong type fail the decode.
        json::optionalString(o, QStringLiteral("hookFrameOverlayText"));
        s.fcpLibraryPath =
            json::optionalString(o, QStringLiteral("fcpLibraryPath")).value_or(QString());
        s.copyMediaToFCPLibrary =
            json::optionalBool(o, QStringLiteral("copyMediaToFCPLibrary")).value_or(false);
        s.openFCPAfterExport =
            json::optionalBool(o, QStringLiteral("openFCPAfterExport")).value_or(false);
        s.captionOffsetSeconds =
            json::optionalNumber(o, QStringLiteral("captionOffsetSeconds")).value_or(0.0);
        s.editorHandoffFormatStored =
            optionalChoice<EditorHandoffFormat>(o, QStringLiteral("editorHandoffFormatStored"));
        // Replaces whatever resolution the document held, so a stored value that disagrees with
        // shape and size does not survive the reading.
        s.resolution = deriveResolution(s.aspectRatio, s.outputSize);
        return s;
    } catch (const json::DecodeError&) {
        // One bad key rejects the whole object; no partly read settings leave this method.
        return std::nullopt;
    }
}

// Every key read here is required, and shape and size come from the resolution alone, even if the
// object has keys for them. Text export, caption offset and the hand-off choice are not read and
// stay at their defaults, so the hand-off follows exportFCPXML.
std::optional<ExportSettings> ExportSettings::fromLegacyJson(const QJsonObject& o) {
    try {
        ExportSettings s;
        s.codec = requireChoice<ExportCodec>(o, QStringLiteral("codec"));
        s.resolution = requireChoice<ExportResolution>(o, QStringLiteral("resolution"));
        std::tie(s.aspectRatio, s.outputSize) = splitResolution(s.resolution);
        readSharedFields(o, s);
        s.exportSRT = json::requireBool(o, QStringLiteral("exportSRT"));
        s.exportFCPXML = json::requireBool(o, QStringLiteral("exportFCPXML"));
        s.openFolderAfterExport = json::requireBool(o, QStringLiteral("openFolderAfterExport"));
        s.sendNotification = json::requireBool(o, QStringLiteral("sendNotification"));
        readRetiredHookFields(o);
        s.fcpLibraryPath = json::requireString(o, QStringLiteral("fcpLibraryPath"));
        s.copyMediaToFCPLibrary = json::requireBool(o, QStringLiteral("copyMediaToFCPLibrary"));
        s.openFCPAfterExport = json::requireBool(o, QStringLiteral("openFCPAfterExport"));
        return s;
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

// A missing mark counts as false, so a rate stored without it is ignored by load.
bool ExportSettings::frameRateExplicitlySet() {
    return QSettings().value(frameRateExplicitlySetKey(), false).toBool();
}

void ExportSettings::setFrameRateExplicitlySet(bool value) {
    QSettings().setValue(frameRateExplicitlySetKey(), value);
}

// The result has a folder filled in from the defaults where the stored one is empty, and a frame
// rate that is 0 unless the mark is set. Repairs are made on the returned copy only; the stored
// text changes at the next save.
ExportSettings ExportSettings::load() {
    const auto text = storedDocument();
    if (!text) return defaults();
    const bool explicitRate = frameRateExplicitlySet();
    const auto object = json::parseObject(*text);
    if (!object) return defaults();
    const QString defaultFolder = defaults().outputFolder;
    // An older build kept exports under ~/Movies; that folder is not ours any more.
    static const QString kRetiredFolder = QStringLiteral("/Movies/Vantorel Exports");
    std::optional<ExportSettings> s = fromJson(*object);
    if (s) {
        // The retired path is matched anywhere in the stored one, so it is found under every home
        // folder and for subfolders too.
        if (s->outputFolder.isEmpty() || s->outputFolder.contains(kRetiredFolder)) {
            s->outputFolder = defaultFolder;
        }
    } else {
        // A current document can also end up here. If its aspectRatio text is unknown, fromJson
        // refuses it, but the older form ignores that key and can still succeed with the shape
        // taken from the resolution.
        s = fromLegacyJson(*object);
        if (!s) return defaults();
        if (s->outputFolder.isEmpty()) s->outputFolder = defaultFolder;
    }
    // A stored 30 without the mark becomes 0, the source's rate. Code that saves a rate the user
    // picked must also call setFrameRateExplicitlySet(true), or the rate is lost at the next load.
    if (!explicitRate) s->frameRate = 0;
    s->resolution = deriveResolution(s->aspectRatio, s->outputSize);
    return *s;
}

void ExportSettings::save() const {
    QSettings settings;
    settings.setValue(settingsKey(), json::toText(toJson()));
    // Writes pending changes out now, without waiting for QSettings to do it later.
    settings.sync();
}

}  // namespace vantorel::exporting

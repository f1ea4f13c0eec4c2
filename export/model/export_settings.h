#pragma once

#include "core/scoring_types.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace vantorel::exporting {

enum class ExportCodec { h264, h265 };
enum class ExportResolution {
    source,
    portrait720p,
    portrait1080p,
    portrait4K,
    landscape1080p,
    square1080p
};
enum class ExportAspectRatio { source, portrait, portrait45, square, classic43, landscape };
enum class ExportOutputSize { source, hd720, hd1080, uhd4K };
enum class BitratePreset { social, highQuality, archive };
// Which video editor receives a hand-off of the exported clips.
enum class EditorHandoffFormat { off, finalCut, premiereResolve, both };

// Raw values: the stored text of each choice and what its picker shows. The
// match when reading is exact; any other text gives nothing.
QString rawValue(ExportCodec value);
QString rawValue(ExportResolution value);
QString rawValue(ExportAspectRatio value);
QString rawValue(ExportOutputSize value);
QString rawValue(BitratePreset value);
QString rawValue(EditorHandoffFormat value);
template <typename E>
std::optional<E> exportChoiceFromRawValue(const QString& text);

// Every case in the order the pickers list them.
const std::vector<ExportCodec>& allExportCodecs();
const std::vector<ExportResolution>& allExportResolutions();
const std::vector<ExportAspectRatio>& allExportAspectRatios();
const std::vector<ExportOutputSize>& allExportOutputSizes();
const std::vector<BitratePreset>& allBitratePresets();
const std::vector<EditorHandoffFormat>& allEditorHandoffFormats();

// Whether a hand-off format writes the Final Cut Pro document (FCPXML), and
// whether it writes the Final Cut 7 XML that Premiere and Resolve read.
bool includesFinalCut(EditorHandoffFormat format);
bool includesPremiereResolve(EditorHandoffFormat format);

// The aspect ratio and output size an older combined resolution choice stands for.
std::pair<ExportAspectRatio, ExportOutputSize> splitResolution(ExportResolution resolution);

// The standard shape nearest to `aspect` (w / h) when closer than
// `tolerance`; never source.
std::optional<ExportAspectRatio> nearestStandardAspect(double aspect, double tolerance);

// Width and height in pixels.
using Dimensions = std::pair<int, int>;

// The user's export choices as far as the renders read them, with the frame
// geometry of the output. Whether captions are drawn in and the hook card
// are not among them: they belong to each clip's look and to where its
// render goes.
struct ExportSettings {
    ExportCodec codec = ExportCodec::h264;
    ExportResolution resolution = ExportResolution::portrait1080p;
    ExportAspectRatio aspectRatio = ExportAspectRatio::portrait;
    ExportOutputSize outputSize = ExportOutputSize::hd1080;
    BitratePreset bitratePreset = BitratePreset::social;
    core::ExportQuality quality = core::ExportQuality::high;
    QString outputFolder;  // empty until the stored settings or the defaults fill it
    core::FilenamePattern filenamePattern = core::FilenamePattern::projectNumberTitle;
    int frameRate = 0;  // 0 keeps the source's rate
    bool exportSRT = false;
    bool exportTXT = false;
    bool exportFCPXML = false;
    bool openFolderAfterExport = true;
    bool sendNotification = true;
    QString fcpLibraryPath;
    bool copyMediaToFCPLibrary = false;
    bool openFCPAfterExport = false;
    double captionOffsetSeconds = 0.0;
    std::optional<EditorHandoffFormat> editorHandoffFormatStored;
    // Not stored: a cap on the output's short edge that a caller sets for one run.
    std::optional<int> maxOutputShortEdge;

    // ---- Storage --------------------------------------------------------------
    // The settings key of the JSON document, and of the mark that the user
    // picked a frame rate (kept beside the document, not in it).
    static QString settingsKey() { return QStringLiteral("exportSettings"); }
    static QString frameRateExplicitlySetKey() { return QStringLiteral("frameRateExplicitlySet"); }
    // Every field at its default; the folder is the data folder's "exports".
    static ExportSettings defaults();
    // The stored settings, else the older stored form migrated, else the
    // defaults. Never fails and never writes.
    static ExportSettings load();
    // Replaces the stored document (the frame-rate mark is left alone).
    void save() const;
    static bool frameRateExplicitlySet();
    static void setFrameRateExplicitlySet(bool value);

    // The stored JSON object (every field; the hand-off choice only when set).
    // It also holds the caption and hook card keys an older build requires,
    // at neutral values (captions on, card off at 1.5 s); reading checks
    // their types and drops them.
    QJsonObject toJson() const;
    // Nothing when a required key is missing or any key holds a wrong type or
    // an unknown choice. The resolution is derived from aspect and size.
    static std::optional<ExportSettings> fromJson(const QJsonObject& object);
    // The older stored form (17 required keys), migrated.
    static std::optional<ExportSettings> fromLegacyJson(const QJsonObject& object);
    // The combined resolution choice for an aspect ratio and output size.
    static ExportResolution deriveResolution(ExportAspectRatio aspect, ExportOutputSize size);

    bool operator==(const ExportSettings&) const = default;

    // The explicit hand-off choice, else the older Final Cut switch.
    EditorHandoffFormat editorHandoffFormat() const {
        if (editorHandoffFormatStored) return *editorHandoffFormatStored;
        return exportFCPXML ? EditorHandoffFormat::finalCut : EditorHandoffFormat::off;
    }
    // Stores the choice and keeps the older switch in step with it.
    void setEditorHandoffFormat(EditorHandoffFormat format) {
        editorHandoffFormatStored = format;
        exportFCPXML =
            format == EditorHandoffFormat::finalCut || format == EditorHandoffFormat::both;
    }

    // Size for an aspect ratio and output size from the source size (not forced even).
    static Dimensions targetDimensions(ExportAspectRatio aspect, ExportOutputSize size,
                                       int sourceWidth, int sourceHeight);
    // Even width and height (each at least 2) of a short edge and an aspect (w / h).
    static Dimensions evenDimensions(int shortEdge, double aspect);

    // Output size for the settings' aspect ratio and output size: the target
    // size made even (each side at least 2), reduced by capToMaxShortEdge.
    Dimensions outputDimensions(int sourceWidth, int sourceHeight) const;
    // Output size for a cropped picture (crop normalised 0...1).
    Dimensions croppedOutputDimensions(int sourceWidth, int sourceHeight, double cropX,
                                       double cropY, double cropWidth, double cropHeight) const;
    // Scales down to maxOutputShortEdge (keeping aspect, even numbers) when it
    // is set, positive and smaller than the short edge; each value at least 1.
    Dimensions capToMaxShortEdge(int width, int height) const;
};

}  // namespace vantorel::exporting

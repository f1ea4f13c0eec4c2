#pragma once

#include "core/scoring_types.h"

#include <QString>

#include <optional>
#include <utility>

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

// Width and height in pixels.
using Dimensions = std::pair<int, int>;

// The user's export choices as far as the renders read them, with the frame
// geometry of the output.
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
    bool burnInCaptions = true;
    bool exportSRT = false;
    bool exportTXT = false;
    bool exportFCPXML = false;
    bool openFolderAfterExport = true;
    bool sendNotification = true;
    bool hookFrameEnabled = false;
    double hookFrameDuration = 1.5;
    QString hookFrameOverlayText;
    QString fcpLibraryPath;
    bool copyMediaToFCPLibrary = false;
    bool openFCPAfterExport = false;
    double captionOffsetSeconds = 0.0;
    std::optional<EditorHandoffFormat> editorHandoffFormatStored;
    // Not stored: a cap on the output's short edge that a caller sets for one run.
    std::optional<int> maxOutputShortEdge;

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

    // Output size for the settings' aspect ratio and output size, each at
    // least 1, reduced by capToMaxShortEdge.
    Dimensions outputDimensions(int sourceWidth, int sourceHeight) const;
    // Output size for a cropped picture (crop normalised 0...1).
    Dimensions croppedOutputDimensions(int sourceWidth, int sourceHeight, double cropX,
                                       double cropY, double cropWidth, double cropHeight) const;
    // Scales down to maxOutputShortEdge (keeping aspect, even numbers) when it
    // is set, positive and smaller than the short edge; each value at least 1.
    Dimensions capToMaxShortEdge(int width, int height) const;
};

}  // namespace vantorel::exporting

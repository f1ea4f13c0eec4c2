#pragma once

#include "brandkit/brand_custom_font.h"
#include "brandkit/brand_kit_library.h"
#include "captions/caption_font.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Brand custom fonts on this system: the shared fonts folder, the import of a
// TrueType or OpenType file into it, and registration for the running process
// with QFontDatabase (previews, measuring). Burn-in runs in libass, which does
// not see application fonts: the renderer hands it brandFontsFolderPath() as
// the "fontsdir" of the subtitles filter, so both find the same files.
// Log lines go to the "BrandKitFonts" category.
namespace vantorel::brandkit {

// .../Vantorel.ai/brandkit/fonts, shared by all kits.
QString brandFontsFolderPath();
// Creates the folder with its parents; a failure is ignored.
void ensureBrandFontsFolder();
// The folder for libass's "fontsdir": created when missing, then its path.
QString brandFontsDirForBurnIn();

// "ttf" and "otf", compared after lower-casing.
const QStringList& brandFontExtensions();
// File-dialog name filters for the font picker ("Fonts (*.ttf *.otf ...)").
QStringList brandFontNameFilters();

// One face of a font file.
struct BrandFontDescriptor {
    QString familyName;
    QString styleName;
};
// The faces of a file as Qt reads them, without registering it; empty when
// the file is not a readable font.
std::vector<BrandFontDescriptor> brandFontDescriptors(const QString& path);
// The family of the registered file, else of its first face; else none.
std::optional<QString> brandFontFamilyName(const QString& path);

// Copies the file into the fonts folder as "<sanitised base>-<8 uuid chars>.<ext>"
// and registers it. None (and nothing left behind) when the extension is not
// accepted, the copy fails or the copy yields no family.
std::optional<BrandCustomFont> importBrandFont(const QString& sourcePath, bool isDefault);
// Registers the file for this process (once; a second call reuses the first
// registration) and returns its family, or the stored family when the file
// registers but yields none. None when the file is missing or unreadable.
std::optional<QString> registerBrandFontFile(const QString& path,
                                             const std::optional<QString>& storedFamilyName);
// Message text that only says the font is already registered.
bool isAlreadyRegisteredFontError(const QString& message);
// Removes this process's registration of the file, if any.
void unregisterBrandFontFile(const QString& path);
// Unregisters and deletes the font file unless another kit of the library
// (the stored one when none is given) lists a font with the same path. Only
// files inside the fonts folder are ever deleted.
void deleteBrandFontFileIfUnused(const QString& path, const BrandKit& owner,
                                 const std::optional<BrandKitLibrary>& library = std::nullopt);
// Registers every font of every kit (missing files are logged and stay listed).
void registerBrandKitFonts(const BrandKitLibrary& library);

// The caption model finds kit fonts by family through this resolver, which
// lives with the caption fonts below the brand kit.
using captions::resolveBrandFont;

}  // namespace vantorel::brandkit

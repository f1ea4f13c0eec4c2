/*
 * Runs the brand kit settings tab on three copies of state: the library as last loaded, the kit
 * being edited, and that kit as loaded, the baseline for spotting unsaved edits. Controls change
 * the working kit in memory, and saveBrandKit writes it to the store and then reloads, so the tab
 * continues from what was stored. Imports follow one path: choose a file, check it, copy it into
 * the kit, set the path, save. A change notice from the store leads to a reload only when the
 * library really differs and nothing here is unsaved.
 */
#include "brandkit/brand_kit_settings_view_model.h"

#include "brandkit/brand_fonts.h"
#include "brandkit/brand_kit_logging.h"
#include "brandkit/brand_kit_store.h"
#include "brandkit/logo_image_check.h"
#include "core/notification_center.h"
#include "media/ffmpeg_error.h"
#include "media/media_probes.h"
#include "platform/desktop_error.h"
#include "platform/desktop_files.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel::brandkit {

namespace {

QString trimmed(const QString& text) {
    return text.trimmed();
}

// For example 1.4 gives 1.0 and -0.2 gives 0.0. NaN and both infinities give 1.0, fully opaque;
// the finite test is needed because clamp would pass NaN through.
double clampUnit(double value) {
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 1.0;
}

double probeMovieSeconds(const QString& path) {
    try {
        const double seconds = media::probeDuration(path);
        // A length of zero or less counts as unknown, so it is not taken for a very short video.
        return seconds > 0 ? seconds : std::numeric_limits<double>::quiet_NaN();
    } catch (const media::FFmpegError& error) {
        // An unreadable duration passes the length check, as an unknown one does.
        qCWarning(lcBrandKit).noquote()
            << "[BrandKit] could not read the length of" << path << ":" << error.userMessage();
        return std::numeric_limits<double>::quiet_NaN();
    }
}

}  // namespace

BrandKitSettingsViewModel::BrandKitSettingsViewModel(QObject* parent)
    : BrandKitSettingsViewModel(BrandKitStore::shared(), parent) {}

BrandKitSettingsViewModel::BrandKitSettingsViewModel(BrandKitStore& store, QObject* parent)
    : QObject(parent), store_(store), durationReader_(probeMovieSeconds) {
    // Loads first, so that library_ already holds the stored state when a notice makes
    // onStoreChanged compare against it.
    reloadBrandKits();
    core::NotificationCenter::shared().observe(
        core::Notice::brandKitDidChange, this,
        [this](const QVariantMap&, const QVariant&) { onStoreChanged(); });
}

void BrandKitSettingsViewModel::setDurationReader(std::function<double(const QString&)> reader) {
    // An empty function brings back the built-in probe, so importVideo can call the reader without
    // testing it.
    durationReader_ = reader ? std::move(reader) : probeMovieSeconds;
}

// The typed name is compared separately because it enters brandKit_ only in saveBrandKit. Even an
// added trailing space counts as an edit until then.
bool BrandKitSettingsViewModel::hasUnsavedEdits() const {
    return !(brandKit_ == loadedKit_) || kitNameDraft_ != loadedKit_.name;
}

// --- edits -------------------------------------------------------------------

void BrandKitSettingsViewModel::editKit(const std::function<void(BrandKit&)>& change) {
    change(brandKit_);
    emit kitEdited();
}

void BrandKitSettingsViewModel::setKitNameDraft(const QString& text) {
    // Setting the same text emits nothing, which stops a text field bound to the draft from
    // echoing back and forth.
    if (text == kitNameDraft_) return;
    kitNameDraft_ = text;
    emit kitNameDraftChanged();
}

void BrandKitSettingsViewModel::setWatermarkPosition(WatermarkPosition position) {
    editKit([position](BrandKit& kit) {
        kit.watermarkPosition = position;
        // Must go with the position: while this flag is on, the kit still asks for its custom
        // placement.
        kit.useCustomPosition = false;
    });
}

void BrandKitSettingsViewModel::setWatermarkOpacity(double opacity) {
    editKit([opacity](BrandKit& kit) { kit.watermarkOpacity = clampUnit(opacity); });
}

void BrandKitSettingsViewModel::setCtaOpacity(double opacity) {
    editKit([opacity](BrandKit& kit) { kit.ctaOpacity = clampUnit(opacity); });
}

// --- store operations ----------------------------------------------------------

void BrandKitSettingsViewModel::reloadBrandKits() {
    library_ = store_.load();
    brandKit_ = library_.activeKit();
    // The new baseline for hasUnsavedEdits. It and the draft below must be set together with
    // brandKit_, or a freshly loaded kit would look edited.
    loadedKit_ = brandKit_;
    kitNameDraft_ = brandKit_.name;
    registerBrandKitFonts(library_);
    // Emitted last, when all the copies agree and the fonts have been handed over for
    // registration, so a listener can read any of them.
    emit reloaded();
}

void BrandKitSettingsViewModel::saveBrandKit() {
    const QString draft = trimmed(kitNameDraft_);
    // A blank draft leaves the kit's name as it was, and the reload below puts that name back into
    // the field.
    if (!draft.isEmpty()) brandKit_.name = draft;
    // Colours or fonts may have changed since the style was made, so it is rebuilt before the kit
    // is written.
    brandKit_.defaultCaptionStyle = brandKit_.makeCaptionStyle(brandKit_.defaultCaptionStyle);
    store_.saveKit(brandKit_);
    store_.setActiveKit(brandKit_.id);
    reloadBrandKits();
}

void BrandKitSettingsViewModel::chooseActiveKit(const QUuid& id) {
    // Choosing the kit already open does nothing, and its unsaved edits stay unsaved.
    if (id == brandKit_.id) return;
    // Has to come before setActiveKit: saving makes the edited kit active, so the other order
    // would undo the switch.
    saveBrandKit();
    store_.setActiveKit(id);
    reloadBrandKits();
}

void BrandKitSettingsViewModel::createBrandKit() {
    saveBrandKit();
    // Counts the new kit: with two kits in the library, client "Acme" gives "Acme Kit 3" and no
    // client gives "Brand Kit 3".
    const int n = static_cast<int>(library_.kits.size()) + 1;
    const QString client = trimmed(brandKit_.clientName);
    const QString name = client.isEmpty() ? QStringLiteral("Brand Kit %1").arg(n)
                                          : QStringLiteral("%1 Kit %2").arg(client).arg(n);
    // A new kit starts from the default look, not from the open kit; only the client name is
    // carried over.
    BrandKit base = BrandKit::makeDefault();
    base.defaultCaptionStyle = BrandKit::defaultLookBase();
    BrandKit kit = base.duplicate(name);
    kit.clientName = brandKit_.clientName;
    // The new kit and its active id go into one library value and are saved together, so no stored
    // state has one without the other.
    BrandKitLibrary library = store_.load();
    library.upsertKit(kit);
    library.activeKitID = kit.id;
    store_.saveLibrary(library);
    reloadBrandKits();
}

void BrandKitSettingsViewModel::duplicateBrandKit() {
    // Saves first so that the copy includes the edits on screen and the name just typed, and so
    // that the original keeps them as well.
    saveBrandKit();
    // Uses the display name, so a kit with a blank name gives "Untitled Kit Copy".
    BrandKit copy = brandKit_.duplicate(displayName(brandKit_) + QStringLiteral(" Copy"));
    copy.clientName = brandKit_.clientName;
    BrandKitLibrary library = store_.load();
    library.upsertKit(copy);
    library.activeKitID = copy.id;
    store_.saveLibrary(library);
    reloadBrandKits();
}

void BrandKitSettingsViewModel::deleteBrandKit() {
    if (!canDeleteKit()) return;
    // Nothing is saved beforehand, since the edits belong to the kit that is going away. The
    // reload then opens whichever kit the store made active.
    store_.deleteKit(brandKit_.id);
    reloadBrandKits();
}

// Another window saved (the logo editor, the clip editor). Taking the stored
// kit keeps this tab from writing its older copy over that save later; edits
// not yet saved here are kept instead, since dropping them would lose work.
void BrandKitSettingsViewModel::onStoreChanged() {
    const BrandKitLibrary stored = store_.load();
    if (stored == library_) return;  // our own save, already reloaded
    if (hasUnsavedEdits()) {
        qCInfo(lcBrandKit) << "[BrandKit] the library changed elsewhere; unsaved tab edits kept";
        return;
    }
    reloadBrandKits();
}

// --- captions pane --------------------------------------------------------------

void BrandKitSettingsViewModel::chooseBuiltinFont(captions::CaptionFont font) {
    brandKit_.defaultFont = font;
    // Passing no id clears the flag on every custom font. A custom default would otherwise still
    // win over the built-in font in defaultCustomFontDisplayName.
    brandKit_.setDefaultCustomFont(std::nullopt);
    saveBrandKit();
}

void BrandKitSettingsViewModel::setDefaultCustomFont(const QUuid& fontId) {
    brandKit_.setDefaultCustomFont(fontId);
    saveBrandKit();
}

void BrandKitSettingsViewModel::removeCustomFont(const QUuid& fontId) {
    // The kit moves the default flag to its first remaining font when the default is removed, so
    // the save below stores a consistent list.
    brandKit_.removeCustomFont(fontId);
    saveBrandKit();
}

void BrandKitSettingsViewModel::importCustomFont() {
    const auto path = choose(QStringLiteral("Select Font"), brandFontNameFilters());
    if (!path) return;
    const bool hasDefault = std::any_of(brandKit_.customFonts.begin(), brandKit_.customFonts.end(),
                                        [](const BrandCustomFont& f) { return f.isDefault; });
    // The font asks to be the default only when the kit has none, so an import does not displace
    // the user's choice.
    const auto font = importBrandFont(*path, !hasDefault);
    if (!font) {
        // The import logged why; the person who picked the file hears it too.
        const bool usableFont =
            brandFontExtensions().contains(QFileInfo(*path).suffix().toLower()) &&
            !brandFontDescriptors(*path).empty();
        setAssetError(usableFont ? QStringLiteral("Could not copy the font.")
                                 : QStringLiteral("That file isn't a font Vantorel can use."));
        return;
    }
    setAssetError(std::nullopt);
    brandKit_.addCustomFont(*font);
    saveBrandKit();
}

// --- overlay panes ------------------------------------------------------------------

void BrandKitSettingsViewModel::importLogo(const QString& prompt, const QString& baseName) {
    importImage(prompt, baseName, false);
}

void BrandKitSettingsViewModel::importOverlayImage(const QString& prompt, const QString& baseName) {
    importImage(prompt, baseName, true);
}

void BrandKitSettingsViewModel::importIntroVideo(const QString& prompt, const QString& baseName) {
    importVideo(prompt, baseName, Bookend::intro);
}

void BrandKitSettingsViewModel::importOutroVideo(const QString& prompt, const QString& baseName) {
    importVideo(prompt, baseName, Bookend::outro);
}

void BrandKitSettingsViewModel::removeOverlayImage() {
    brandKit_.ctaPath.reset();
    saveBrandKit();
}

void BrandKitSettingsViewModel::removeIntroVideo() {
    brandKit_.introVideoPath.reset();
    saveBrandKit();
}

void BrandKitSettingsViewModel::removeOutroVideo() {
    brandKit_.outroVideoPath.reset();
    saveBrandKit();
}

void BrandKitSettingsViewModel::importImage(const QString& prompt, const QString& baseName,
                                            bool callToAction) {
    const auto path =
        choose(prompt, {QStringLiteral("Images (*.png *.jpg *.jpeg *.PNG *.JPG *.JPEG)")});
    if (!path) return;
    // A file gone since it was picked is the copy's to report.
    const auto problem = LogoImageCheck::check(*path);
    // A missing file is let through on purpose: copyIntoKit refuses it, and the user gets the
    // "Could not copy" message.
    if (problem && problem->kind != LogoImageCheck::Problem::Kind::missing) {
        setAssetError(LogoImageCheck::pickerSentence(*problem));
        return;
    }
    const QString suffix = QFileInfo(*path).suffix().toLower();
    // Reduces the suffix to two spellings: photo.JPEG is stored as logo.jpg, and anything that is
    // not a JPEG name becomes logo.png.
    const QString extension = (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
                                  ? QStringLiteral("jpg")
                                  : QStringLiteral("png");
    const auto copied = copyIntoKit(*path, baseName + QLatin1Char('.') + extension);
    if (!copied) {
        setAssetError(QStringLiteral("Could not copy %1.").arg(baseName));
        return;
    }
    if (callToAction) {
        brandKit_.ctaPath = *copied;
        // Uploading an overlay also switches it on; a logo has no such switch set here.
        brandKit_.ctaEnabled = true;
    } else {
        brandKit_.logoPath = *copied;
    }
    // The path is in the working kit by now, and the save also writes any other pending edits of
    // the tab.
    saveBrandKit();
    setAssetError(std::nullopt);
}

void BrandKitSettingsViewModel::importVideo(const QString& prompt, const QString& baseName,
                                            Bookend bookend) {
    const auto path = choose(prompt, {QStringLiteral("Movies (*.mp4 *.m4v *.mov *.MP4 *.MOV)")});
    if (!path) return;
    const QFileInfo info(*path);
    // The size is tested before the length, so an oversized file is turned down without being
    // probed. The limit is 200 x 1024 x 1024 bytes, and a file of exactly that size passes.
    if (info.exists() && info.size() > kMaxBookendBytes) {
        setAssetError(QStringLiteral("Intro/outro files must be 200 MB or smaller."));
        return;
    }
    const double seconds = durationReader_(*path);
    // Only a known length can be too long: 60.0 passes, 60.5 is refused, and NaN goes on to the
    // copy.
    if (std::isfinite(seconds) && seconds > kMaxBookendSeconds) {
        setAssetError(QStringLiteral("Intro/outro videos must be 60 seconds or shorter."));
        return;
    }
    // Kept as the file has it, including case: clip.MOV becomes intro.MOV. A name without a suffix
    // gets mp4.
    QString extension = info.suffix();
    if (extension.isEmpty()) extension = QStringLiteral("mp4");
    const auto copied = copyIntoKit(*path, baseName + QLatin1Char('.') + extension);
    if (!copied) {
        setAssetError(QStringLiteral("Could not copy %1 video.").arg(baseName));
        return;
    }
    if (bookend == Bookend::intro) {
        brandKit_.introVideoPath = *copied;
        brandKit_.introEnabled = true;
    } else {
        brandKit_.outroVideoPath = *copied;
        brandKit_.outroEnabled = true;
    }
    saveBrandKit();
    setAssetError(std::nullopt);
}

std::optional<QString> BrandKitSettingsViewModel::copyIntoKit(const QString& source,
                                                              const QString& fileName) {
    // Refuses folders as well as files that have disappeared since they were picked.
    if (!QFileInfo(source).isFile()) return std::nullopt;
    // The folder belongs to the working kit, and the fixed file name means a new import with the
    // same extension replaces the earlier one.
    const QString target = QDir(brandKit_.ensureAssetFolder()).filePath(fileName);
    try {
        // The old asset stays in place until the new copy is whole.
        platform::replaceFileAtomically(source, target);
    } catch (const platform::DesktopError& error) {
        qCWarning(lcBrandKit).noquote()
            << "[BrandKit] could not copy" << source << "into the kit:" << error.userMessage();
        return std::nullopt;
    }
    return target;
}

std::optional<QString> BrandKitSettingsViewModel::choose(const QString& prompt,
                                                         const QStringList& filters) {
    if (!chooser_) return std::nullopt;
    const auto path = chooser_(BrandFileRequest{prompt, filters});
    // No chooser, a cancelled dialog and an empty path all end as nullopt, so importers need one
    // test and leave the last error message standing.
    if (!path || path->isEmpty()) return std::nullopt;
    return path;
}

void BrandKitSettingsViewModel::setAssetError(std::optional<QString> message) {
    // A repeated failure with the same text emits no signal, and clearing an already clear error
    // is silent too.
    if (message == assetError_) return;
    assetError_ = std::move(message);
    emit assetErrorChanged();
}

// --- labels ---------------------------------------------------------------------------

QString BrandKitSettingsViewModel::displayName(const BrandKit& kit) {
    return kit.displayName();
}

QString BrandKitSettingsViewModel::kitLabel(const BrandKit& kit) {
    return kit.label();
}

// Goes through displayName, so the question still names something when the kit's name is blank:
// “Untitled Kit”.
QString BrandKitSettingsViewModel::deleteConfirmationTitle(const BrandKit& kit) {
    return QStringLiteral("Delete \u201C%1\u201D?").arg(displayName(kit));
}

}  // namespace vantorel::brandkit

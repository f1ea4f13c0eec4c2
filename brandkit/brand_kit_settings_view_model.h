#pragma once

#include "brandkit/brand_kit_library.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace vantorel::brandkit {

class BrandKitStore;

// What a brand screen asks of a file chooser: the prompt of its button and
// the name filters of the files it accepts.
struct BrandFileRequest {
    QString prompt;
    QStringList nameFilters;
};
// Returns the chosen file's path, or none when the user cancelled.
using BrandFileChooser = std::function<std::optional<QString>(const BrandFileRequest&)>;

// The brand kit tab of the settings window, widget free: the library as last
// loaded, a working copy of the active kit that the controls edit in memory,
// the template name being typed and the message of the last failed asset
// import. The working copy reaches the store only through saveBrandKit() and
// the operations that call it (file actions, template switches, new,
// duplicate). Runs on the GUI thread.
class BrandKitSettingsViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBookendBytes = 209715200;  // 200 MB
    static constexpr double kMaxBookendSeconds = 60.0;

    explicit BrandKitSettingsViewModel(BrandKitStore& store, QObject* parent = nullptr);
    // Uses the application's store.
    explicit BrandKitSettingsViewModel(QObject* parent = nullptr);

    const BrandKitLibrary& library() const { return library_; }
    const BrandKit& brandKit() const { return brandKit_; }
    const QString& kitNameDraft() const { return kitNameDraft_; }
    const std::optional<QString>& assetError() const { return assetError_; }
    // The working copy differs from the kit as last loaded.
    bool hasUnsavedEdits() const;
    // "Delete" is offered only with two kits or more.
    bool canDeleteKit() const { return library_.kits.size() >= 2; }

    // The file chooser behind every upload button; without one, uploads do
    // nothing. The settings window installs a file dialog, tests their own.
    void setFileChooser(BrandFileChooser chooser) { chooser_ = std::move(chooser); }
    bool hasFileChooser() const { return static_cast<bool>(chooser_); }
    // Reads a movie's duration in seconds (NaN when unknown); ffprobe by default.
    void setDurationReader(std::function<double(const QString&)> reader);

    // --- edits of the working copy, in memory ---------------------------------
    void editKit(const std::function<void(BrandKit&)>& change);
    void setKitNameDraft(const QString& text);
    // A corner chosen here replaces a position placed in the logo editor.
    void setWatermarkPosition(WatermarkPosition position);
    // Opacities are kept within 0…1.
    void setWatermarkOpacity(double opacity);
    void setCtaOpacity(double opacity);

    // --- store operations -------------------------------------------------------
    void reloadBrandKits();
    void saveBrandKit();
    void chooseActiveKit(const QUuid& id);
    void createBrandKit();
    void duplicateBrandKit();
    // Deletes the active kit (not with fewer than two); unsaved edits are dropped.
    void deleteBrandKit();

    // --- captions pane ----------------------------------------------------------
    void chooseBuiltinFont(captions::CaptionFont font);
    void setDefaultCustomFont(const QUuid& fontId);
    void removeCustomFont(const QUuid& fontId);
    void importCustomFont();

    // --- overlay panes ----------------------------------------------------------
    void importLogo(const QString& prompt = QStringLiteral("Select Logo"),
                    const QString& baseName = QStringLiteral("logo"));
    void importOverlayImage(const QString& prompt = QStringLiteral("Select CTA / Overlay"),
                            const QString& baseName = QStringLiteral("cta"));
    void importIntroVideo(const QString& prompt = QStringLiteral("Select Intro Video"),
                          const QString& baseName = QStringLiteral("intro"));
    void importOutroVideo(const QString& prompt = QStringLiteral("Select Outro Video"),
                          const QString& baseName = QStringLiteral("outro"));
    // Clear the path and save; the copied file stays and the switch keeps its value.
    void removeOverlayImage();
    void removeIntroVideo();
    void removeOutroVideo();

    // "Name — Client", or the name alone; "Untitled Kit" for a blank name.
    static QString kitLabel(const BrandKit& kit);
    // The kit's trimmed name, or "Untitled Kit".
    static QString displayName(const BrandKit& kit);
    // "Delete “Name”?"
    static QString deleteConfirmationTitle(const BrandKit& kit);

signals:
    // The library, the working copy and the name draft were replaced.
    void reloaded();
    // The working copy changed in memory.
    void kitEdited();
    void kitNameDraftChanged();
    void assetErrorChanged();

private:
    enum class Bookend { intro, outro };
    void setAssetError(std::optional<QString> message);
    void importImage(const QString& prompt, const QString& baseName, bool callToAction);
    void importVideo(const QString& prompt, const QString& baseName, Bookend bookend);
    // Copies the file into the kit's folder as `fileName`, replacing any file
    // there only once the copy is complete. None when it could not be copied.
    std::optional<QString> copyIntoKit(const QString& source, const QString& fileName);
    std::optional<QString> choose(const QString& prompt, const QStringList& filters);
    void onStoreChanged();

    BrandKitStore& store_;
    BrandKitLibrary library_;
    BrandKit brandKit_;
    BrandKit loadedKit_;
    QString kitNameDraft_;
    std::optional<QString> assetError_;
    BrandFileChooser chooser_;
    std::function<double(const QString&)> durationReader_;
};

}  // namespace vantorel::brandkit

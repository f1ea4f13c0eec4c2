// The panes that add material on top of or around a clip: "Logo", "Overlay"
// and "Intro" of the brand kit tab.
#include "brandkit/brand_kit_settings_view_model.h"
#include "brandkit/views/brand_form_controls.h"
#include "brandkit/views/brand_kit_settings_tab.h"
#include "ui/design_tokens.h"
#include "ui/settings_form.h"
#include "ui/theme_binding.h"
#include "ui/toggle_switch.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace vantorel::brandkit::views {

namespace {

// The list keeps the order of allWatermarkPositions(), and the Position picker depends on it: a
// chosen row number is used directly as an index into that same vector. Sorting or filtering the
// names here alone would make a choice store a different position from the one shown.
QStringList positionNames() {
    QStringList names;
    for (const WatermarkPosition p : allWatermarkPositions()) names << rawValue(p);
    return names;
}

QStringList sizeNames() {
    QStringList names;
    for (const WatermarkSize s : allWatermarkSizes()) names << rawValue(s);
    return names;
}

// Turns a stored value into a picker row. With {a, b, c} and c, the loop passes 0 and 1 and
// returns 2. A value that is not in the list gives -1, which the panes pass on to makePicker as
// "no current row".
template <typename T>
int indexOf(const std::vector<T>& all, T value) {
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == value) return static_cast<int>(i);
    return -1;
}

// A button row: the widgets given, left-aligned.
QWidget* buttonRow(std::initializer_list<QWidget*> widgets, int spacing = ui::DS::Spacing::m) {
    // The row is created without a parent, so the caller has to place it; the panes hand it
    // straight to their section.
    auto* row = new QWidget();
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(spacing);
    for (QWidget* w : widgets) {
        // Makes the row the owner, whatever parent the widget had before, so the widgets go when
        // the row goes.
        w->setParent(row);
        h->addWidget(w, 0, Qt::AlignVCenter);
    }
    h->addStretch(1);
    return row;
}

}  // namespace

// Starting values are read from the kit once, while the pane is being built. The handlers capture
// only this and go through model_, so none of them holds on to the kit reference, which matters
// because they run long after this function has returned.
void BrandKitSettingsTab::addLogoPane(QVBoxLayout* column, QWidget* host) {
    const BrandKit& kit = model_.brandKit();
    auto* section = new ui::SettingsSection(tr("Logo Watermark"), host);

    auto* preview = new ImagePreview(tr("No Logo"));
    preview->setObjectName(QStringLiteral("logoPreview"));
    preview->setImagePath(kit.logoPath, true);
    auto* select = new QPushButton(tr("Select Logo (PNG/JPG)"));
    select->setObjectName(QStringLiteral("selectLogo"));
    connect(select, &QPushButton::clicked, this, [this] { model_.importLogo(); });
    section->addWidget(buttonRow({preview, select}));

    section->addRow(
        tr("Position:"),
        makePicker(
            positionNames(), indexOf(allWatermarkPositions(), kit.watermarkPosition),
            [this](int index) {
                // at() checks the range. A row of -1 would become a huge number in the cast and
                // throw std::out_of_range instead of reading outside the vector.
                model_.setWatermarkPosition(allWatermarkPositions().at(static_cast<size_t>(index)));
            },
            QStringLiteral("watermarkPosition")));
    // The clamp affects only the text beside the slider: 1.2 would be formatted as 1.0, while the
    // setter receives the slider's value unchanged.
    section->addWidget(makeSliderLine(
                           tr("Opacity:"), 0, 1, 0, kit.watermarkOpacity,
                           [this](double v) { model_.setWatermarkOpacity(v); },
                           [](double v) { return percentText(std::clamp(v, 0.0, 1.0)); }, 40,
                           QStringLiteral("watermarkOpacity"))
                           .row);
    section->addRow(tr("Size:"),
                    makePicker(
                        sizeNames(), indexOf(allWatermarkSizes(), kit.watermarkSize),
                        [this](int index) {
                            const auto size = allWatermarkSizes().at(static_cast<size_t>(index));
                            // The size is looked up first and captured by value, so the edit
                            // carries the value itself and not a row number.
                            model_.editKit([size](BrandKit& k) { k.watermarkSize = size; });
                        },
                        QStringLiteral("watermarkSize")));
    column->addWidget(section);
}

// Controls that depend on an overlay image are decided here at build time from kit.ctaPath, so a
// change of that path shows up only when the pane is built again.
void BrandKitSettingsTab::addOverlayPane(QVBoxLayout* column, QWidget* host) {
    const BrandKit& kit = model_.brandKit();
    auto* section = new ui::SettingsSection(tr("CTA Overlay"), host);

    auto* preview = new ImagePreview(tr("No CTA"));
    preview->setObjectName(QStringLiteral("ctaPreview"));
    preview->setImagePath(kit.ctaPath, false);
    auto* buttons = new QWidget();
    auto* bv = new QVBoxLayout(buttons);
    bv->setContentsMargins(0, 0, 0, 0);
    bv->setSpacing(6);
    auto* select = new QPushButton(tr("Select CTA / Overlay (PNG/JPG)"), buttons);
    select->setObjectName(QStringLiteral("selectCta"));
    connect(select, &QPushButton::clicked, this, [this] { model_.importOverlayImage(); });
    bv->addWidget(select, 0, Qt::AlignLeft);
    // Without an image there is nothing to remove, so the button is not created at all, and code
    // that looks up "removeCta" must expect to find none.
    if (kit.ctaPath) {
        auto* remove = new QPushButton(tr("Remove"), buttons);
        remove->setObjectName(QStringLiteral("removeCta"));
        remove->setProperty("dsSize", QStringLiteral("small"));
        connect(remove, &QPushButton::clicked, this, [this] { model_.removeOverlayImage(); });
        bv->addWidget(remove, 0, Qt::AlignLeft);
    }
    section->addWidget(buttonRow({preview, buttons}));

    auto* show = makeToggle(
        kit.ctaEnabled,
        [this](bool on) { model_.editKit([on](BrandKit& k) { k.ctaEnabled = on; }); },
        QStringLiteral("ctaEnabled"));
    // Without an image the toggle still shows the stored ctaEnabled but cannot be operated.
    show->setEnabled(kit.ctaPath.has_value());
    section->addRow(tr("Show CTA on export"), show);
    // The range starts at 0.1, not at 0 as for the logo, so this slider cannot make the overlay
    // fully transparent; the toggle above is the way to leave it out.
    section->addWidget(makeSliderLine(
                           tr("Opacity"), 0.1, 1.0, 0, kit.ctaOpacity,
                           [this](double v) { model_.setCtaOpacity(v); },
                           [](double v) { return percentText(std::clamp(v, 0.0, 1.0)); }, 40,
                           QStringLiteral("ctaOpacity"))
                           .row);
    // One slider described as data. The pointer to member names the double in BrandKit that the
    // slider both reads and writes, which lets a single loop serve different fields. Another
    // slider of this kind needs only another entry.
    struct Line {
        const char* label;
        double BrandKit::*field;
        double min, max;
        const char* name;
    };
    // Both offsets run from 0.08 to 0.92, equally far from 0 and 1, so the middle of each slider
    // is 0.5.
    const Line lines[] = {
        {"Size", &BrandKit::ctaSizeFraction, 0.08, 0.45, "ctaSize"},
        {"Horizontal", &BrandKit::ctaOffsetX, 0.08, 0.92, "ctaHorizontal"},
        {"Vertical", &BrandKit::ctaOffsetY, 0.08, 0.92, "ctaVertical"},
    };
    for (const Line& line : lines) {
        // The handler needs its own copy of the member pointer: lines is local to this function,
        // and a reference into it would dangle by the time a slider moves.
        const auto field = line.field;
        section->addWidget(makeSliderLine(
                               tr(line.label), line.min, line.max, 0, kit.*field,
                               [this, field](double v) {
                                   model_.editKit([field, v](BrandKit& k) { k.*field = v; });
                               },
                               {}, 0, QString::fromLatin1(line.name))
                               .row);
    }
    column->addWidget(section);
}

void BrandKitSettingsTab::addIntroPane(QVBoxLayout* column, QWidget* host) {
    const BrandKit& kit = model_.brandKit();
    auto* section = new ui::SettingsSection(tr("Intro / Outro"), host);

    // Holds what differs between the intro row and the outro row, so both are built by the same
    // loop. The flag member points at the BrandKit bool that the row's toggle writes; enabled is
    // that bool's value at build time.
    struct Bookend {
        std::optional<QString> path;
        bool enabled;
        QString none, upload, apply, name;
        std::function<void()> import, remove;
        bool BrandKit::*flag;
    };
    const Bookend bookends[] = {
        {kit.introVideoPath, kit.introEnabled, tr("No intro"), tr("Upload Intro"),
         tr("Apply intro"), QStringLiteral("intro"), [this] { model_.importIntroVideo(); },
         [this] { model_.removeIntroVideo(); }, &BrandKit::introEnabled},
        {kit.outroVideoPath, kit.outroEnabled, tr("No outro"), tr("Upload Outro"),
         tr("Apply outro"), QStringLiteral("outro"), [this] { model_.importOutroVideo(); },
         [this] { model_.removeOutroVideo(); }, &BrandKit::outroEnabled},
    };
    for (const Bookend& b : bookends) {
        auto* row = new QWidget();
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(ui::DS::Spacing::s);
        // Only the last part of the path is shown: "/a/b/open.mp4" appears as "open.mp4".
        auto* name = ui::makeLabel(b.path ? QFileInfo(*b.path).fileName() : b.none,
                                   ui::DS::fontBody(), ui::DS::textSecondary, row);
        name->setObjectName(b.name + QStringLiteral("Name"));
        // The stretch factor gives the name all the spare width, which pushes the buttons to the
        // right edge.
        h->addWidget(name, 1);
        auto* upload = new QPushButton(b.path ? tr("Replace") : b.upload, row);
        upload->setObjectName(QStringLiteral("upload.") + b.name);
        // connect stores a copy of the std::function, so the button keeps working after the
        // bookends array is gone.
        connect(upload, &QPushButton::clicked, this, b.import);
        h->addWidget(upload);
        if (b.path) {
            auto* remove = new QPushButton(tr("Remove"), row);
            remove->setObjectName(QStringLiteral("remove.") + b.name);
            remove->setProperty("dsSize", QStringLiteral("small"));
            connect(remove, &QPushButton::clicked, this, b.remove);
            h->addWidget(remove);
        }
        section->addWidget(row);
        // Copied out of the local array for the same reason: the toggle's handler outlives it.
        const auto flag = b.flag;
        auto* apply = makeToggle(
            b.enabled,
            [this, flag](bool on) { model_.editKit([flag, on](BrandKit& k) { k.*flag = on; }); },
            QStringLiteral("apply.") + b.name);
        // The flag can be switched only while there is a file to apply it to.
        apply->setEnabled(b.path.has_value());
        section->addRow(b.apply, apply);
    }
    section->addWidget(ui::makeHelpText(tr("MP4 or MOV, up to 60 seconds and 200 MB."), nullptr));
    column->addWidget(section);

    auto* transitions = new ui::SettingsSection(tr("Auto Transitions"), host);
    transitions->addRow(tr("Apply a stock transition between montage scenes"),
                        makeToggle(
                            kit.autoTransitionEnabled,
                            [this](bool on) {
                                model_.editKit([on](BrandKit& k) { k.autoTransitionEnabled = on; });
                            },
                            QStringLiteral("autoTransitionEnabled")));
    QStringList names;
    for (const BrandAutoTransition t : allBrandAutoTransitions()) {
        QString raw = rawValue(t);
        // Changes the displayed name only, for example "abc" to "Abc"; the choice is stored by
        // row, never by this text. Each raw name must have at least one character for raw[0] to be
        // valid.
        raw[0] = raw[0].toUpper();
        names << raw;
    }
    auto* picker = makePicker(
        names, indexOf(allBrandAutoTransitions(), kit.autoTransition),
        [this](int index) {
            const auto t = allBrandAutoTransitions().at(static_cast<size_t>(index));
            model_.editKit([t](BrandKit& k) { k.autoTransition = t; });
        },
        QStringLiteral("autoTransition"));
    transitions->addRow(tr("Transition"), picker);
    // Reads the flag from the model on each run, so the picker follows the toggle above without a
    // rebuild. Holding the raw picker pointer works because rebuild() clears the refreshers before
    // it discards the widgets. The refresh at the end of rebuild() sets the first state.
    onRefresh([this, picker] { picker->setEnabled(model_.brandKit().autoTransitionEnabled); });
    column->addWidget(transitions);
}

}  // namespace vantorel::brandkit::views

// The panes that set how a brand looks on clips: "Captions", "Border" and
// "Headline" of the brand kit tab.
#include "brandkit/brand_kit_settings_view_model.h"
#include "brandkit/views/brand_form_controls.h"
#include "brandkit/views/brand_kit_settings_tab.h"
#include "brandkit/views/brand_symbols.h"
#include "captions/caption_font.h"
#include "ui/compact_color_well.h"
#include "ui/design_tokens.h"
#include "ui/settings_form.h"
#include "ui/theme_binding.h"
#include "ui/toggle_switch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantorel::brandkit::views {

namespace {

// Names in the order of captionFontMappings(). A picker's index is therefore an index into the
// mappings, which builtinFontIndex() and builtinFontAt() rely on; sorting or filtering the names
// here would make a choice store the wrong font.
QStringList builtinFontNames() {
    QStringList names;
    for (const auto& mapping : captions::captionFontMappings())
        names << captions::displayName(mapping.font);
    return names;
}

// A font without a mapping gives -1, which makePicker() shows as no choice.
int builtinFontIndex(captions::CaptionFont font) {
    const auto& mappings = captions::captionFontMappings();
    for (size_t i = 0; i < mappings.size(); ++i)
        if (mappings[i].font == font) return static_cast<int>(i);
    return -1;
}

// Needs an index that a picker reported: -1 would become a huge size_t and be refused by at().
captions::CaptionFont builtinFontAt(int index) {
    return captions::captionFontMappings().at(static_cast<size_t>(index)).font;
}

// Rounds to one decimal: 3.26 gives "3.3s".
QString secondsText(double seconds) {
    return QString::number(seconds, 'f', 1) + QLatin1Char('s');
}

// The small addition lets a value just under a whole number through rounding error, such as
// 11.9999999999, read as 12; 12.7 also reads 12.
QString wholeText(double value) {
    return QString::number(static_cast<long long>(std::trunc(value + 1e-9)));
}

}  // namespace

// Controls are filled from the kit as it is now, and their callbacks write through the model.
// `kit` serves the building only: the callbacks run later, so they capture `this` or copies and
// ask the model again.
void BrandKitSettingsTab::addCaptionsPane(QVBoxLayout* column, QWidget* host) {
    const BrandKit& kit = model_.brandKit();

    auto* style = new ui::SettingsSection(tr("Caption Style"), host);
    style->addRow(tr("Primary (highlight):"),
                  makeColorWell(
                      kit.primaryColorHex,
                      [this](const QString& hex) {
                          // Captures hex by reference, so editKit() has to run the change before
                          // it returns; a change kept for later would read a dead string. The
                          // other colour callbacks here rest on the same rule.
                          model_.editKit([&hex](BrandKit& k) { k.primaryColorHex = hex; });
                      },
                      QStringLiteral("primaryColor")));
    style->addRow(tr("Secondary (text):"),
                  makeColorWell(
                      kit.secondaryColorHex,
                      [this](const QString& hex) {
                          model_.editKit([&hex](BrandKit& k) { k.secondaryColorHex = hex; });
                      },
                      QStringLiteral("secondaryColor")));
    style->addRow(tr("Built-in Font:"),
                  makePicker(
                      builtinFontNames(), builtinFontIndex(kit.defaultFont),
                      [this](int index) { model_.chooseBuiltinFont(builtinFontAt(index)); },
                      QStringLiteral("builtinFont")));
    // Present only while the kit has a default custom font, to tell the user that the built-in
    // choice above is not what new clips take.
    if (const auto font = kit.defaultCustomFont()) {
        auto* note =
            ui::makeHelpText(tr("New clips use custom font: ") + font->displayName, nullptr);
        note->setObjectName(QStringLiteral("customFontNote"));
        style->addWidget(note);
    }
    column->addWidget(style);

    auto* fonts = new ui::SettingsSection(tr("Custom Fonts"), host);
    for (const BrandCustomFont& font : kit.customFonts) {
        auto* row = new QWidget();
        row->setObjectName(QStringLiteral("fontRow"));
        // Ties the row to its font by id, as the rows share one object name.
        row->setProperty("fontId", font.id.toString());
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        auto* names = new QVBoxLayout();
        names->setSpacing(2);
        names->addWidget(
            ui::makeLabel(font.displayName, ui::DS::fontBody(), ui::DS::textPrimary, row));
        names->addWidget(
            ui::makeLabel(font.familyName, ui::DS::fontCaption(), ui::DS::textSecondary, row));
        h->addLayout(names);
        h->addStretch(1);
        // A copy, since `font` refers into the kit's list and the click handlers run after the
        // loop is over, when that entry may have been removed.
        const QUuid id = font.id;
        // The default font shows a label where the others offer the button, so it cannot be made
        // the default again.
        if (font.isDefault) {
            auto* label =
                ui::makeLabel(tr("Default"), ui::DS::fontCaption(), ui::DS::textSecondary, row);
            label->setObjectName(QStringLiteral("defaultFontLabel"));
            h->addWidget(label);
        } else {
            auto* setDefault = new QPushButton(tr("Set Default"), row);
            setDefault->setObjectName(QStringLiteral("setDefaultFont"));
            setDefault->setProperty("dsSize", QStringLiteral("small"));
            connect(setDefault, &QPushButton::clicked, this,
                    [this, id] { model_.setDefaultCustomFont(id); });
            h->addWidget(setDefault);
        }
        auto* remove = new QPushButton(row);
        remove->setObjectName(QStringLiteral("removeFont"));
        remove->setProperty("dsSize", QStringLiteral("small"));
        remove->setIcon(brandSymbol(QStringLiteral("trash"), ui::DS::danger(), 14));
        // The button has only an icon, so the tooltip and accessible name carry its meaning.
        remove->setToolTip(tr("Remove custom font"));
        remove->setAccessibleName(tr("Remove custom font"));
        connect(remove, &QPushButton::clicked, this, [this, id] { model_.removeCustomFont(id); });
        h->addWidget(remove);
        fonts->addWidget(row);
    }
    auto* upload = new QPushButton(tr("Upload Font (TTF/OTF)\u2026"));
    upload->setObjectName(QStringLiteral("uploadFont"));
    connect(upload, &QPushButton::clicked, this, [this] { model_.importCustomFont(); });
    // A row of its own with a stretch after the button keeps the button from being widened to the
    // whole section.
    auto* uploadRow = new QWidget();
    auto* uh = new QHBoxLayout(uploadRow);
    uh->setContentsMargins(0, 0, 0, 0);
    upload->setParent(uploadRow);
    uh->addWidget(upload);
    uh->addStretch(1);
    fonts->addWidget(uploadRow);
    column->addWidget(fonts);

    auto* emojis = new ui::SettingsSection(tr("AI Emojis"), host);
    emojis->addRow(
        tr("Add relevant emojis from captions"),
        makeToggle(
            kit.aiEmojisEnabled,
            [this](bool on) { model_.editKit([on](BrandKit& k) { k.aiEmojisEnabled = on; }); },
            QStringLiteral("aiEmojis")));
    column->addWidget(emojis);

    auto* keywords = new ui::SettingsSection(tr("AI Keyword Highlighter"), host);
    keywords->addRow(
        tr("Highlight important keywords"),
        makeToggle(
            kit.keywordHighlighterEnabled,
            [this](bool on) {
                model_.editKit([on](BrandKit& k) { k.keywordHighlighterEnabled = on; });
            },
            QStringLiteral("keywordHighlighter")));
    auto* keywordColor = makeColorWell(
        kit.keywordHighlightColorHex,
        [this](const QString& hex) {
            model_.editKit([&hex](BrandKit& k) { k.keywordHighlightColorHex = hex; });
        },
        QStringLiteral("keywordColor"));
    keywords->addRow(tr("Keyword color"), keywordColor);
    // The one place in this pane that enables or disables the well. It reads the switch's value
    // from the model again on each refresh, because the value seen while building goes stale.
    onRefresh([this, keywordColor] {
        keywordColor->setEnabled(model_.brandKit().keywordHighlighterEnabled);
    });
    keywords->addWidget(ui::makeHelpText(
        tr("Spoken-word tracker uses Primary. Keywords use this second color."), nullptr));
    column->addWidget(keywords);
}

// The rows depend on the stored style: a solid border has a colour; a revolving one has a palette
// and a speed, and a colour only with the custom palette. Choices that change the set of rows ask
// for a rebuild, while switching the border off leaves the rows in place and disables their
// controls.
void BrandKitSettingsTab::addBorderPane(QVBoxLayout* column, QWidget* host) {
    const captions::ClipBorderStyle& border = model_.brandKit().defaultBorderStyle;
    using captions::ClipBorderMode;
    using captions::RevolvingBorderPalette;
    // Narrows editKit() to the border style. It captures only `this`, so each callback can keep
    // its own copy after this function returns; passing `change` by reference works as long as
    // editKit() calls it before returning. The std::function parameter fixes the type behind the
    // `auto&` in the changes passed in.
    auto edit = [this](std::function<void(captions::ClipBorderStyle&)> change) {
        model_.editKit([&change](BrandKit& k) { change(k.defaultBorderStyle); });
    };
    // Gathers every control of the pane except the enabling switch; a new control has to be added
    // here too, or it stays active while the border is off. The refresh callback below copies
    // these plain pointers, so it must not run after the widgets are deleted.
    std::vector<QWidget*> disabledWhenOff;

    auto* section = new ui::SettingsSection(tr("Clip Border"), host);
    section->addRow(
        tr("Enabled by default"),
        makeToggle(
            border.isEnabled, [edit](bool on) { edit([on](auto& b) { b.isEnabled = on; }); },
            QStringLiteral("borderEnabled")));
    // Index 0 is solid and 1 revolving, so the item order must match the test in the callback.
    auto* mode = makePicker(
        {tr("Solid"), tr("Revolving")}, border.mode == ClipBorderMode::revolving ? 1 : 0,
        [this, edit](int index) {
            // Stored before the rebuild is asked for, as the new rows are chosen from the stored
            // mode.
            edit([index](auto& b) {
                b.mode = index == 1 ? ClipBorderMode::revolving : ClipBorderMode::static_;
            });
            scheduleRebuild();  // rows appear and go with the mode
        },
        QStringLiteral("borderStyle"));
    section->addRow(tr("Style"), mode);
    disabledWhenOff.push_back(mode);
    const bool revolving = border.mode == ClipBorderMode::revolving;
    if (revolving) {
        auto* palette = makePicker(
            {tr("Rainbow"), tr("Color")},
            border.revolvingPalette == RevolvingBorderPalette::custom ? 1 : 0,
            [this, edit](int index) {
                edit([index](auto& b) {
                    b.revolvingPalette = index == 1 ? RevolvingBorderPalette::custom
                                                    : RevolvingBorderPalette::rainbow;
                });
                scheduleRebuild();
            },
            QStringLiteral("borderPalette"));
        section->addRow(tr("Palette"), palette);
        disabledWhenOff.push_back(palette);
    }
    // A revolving rainbow makes both sides false and leaves the row out; it has no single colour
    // to choose.
    if (!revolving || border.revolvingPalette == RevolvingBorderPalette::custom) {
        auto* well = makeColorWell(
            border.colorHex,
            [edit](const QString& hex) { edit([&hex](auto& b) { b.colorHex = hex; }); },
            QStringLiteral("borderColor"));
        section->addRow(tr("Color"), well);
        disabledWhenOff.push_back(well);
    }
    auto* glow = makeToggle(
        border.glowEnabled, [edit](bool on) { edit([on](auto& b) { b.glowEnabled = on; }); },
        QStringLiteral("borderGlow"));
    section->addRow(tr("Glow"), glow);
    disabledWhenOff.push_back(glow);
    // Whole steps from 2 to 80 make 78 slider units, position 0 standing for width 2.
    const SliderLine width = makeSliderLine(
        tr("Width"), 2, 80, 1, border.width,
        [edit](double v) { edit([v](auto& b) { b.width = v; }); }, wholeText, 36,
        QStringLiteral("borderWidth"));
    section->addWidget(width.row);
    // The slider rather than its row, so the row's labels stay enabled.
    disabledWhenOff.push_back(width.slider);
    // Subtracting from 9 maps the range 1 to 8 onto itself in reverse, and the same subtraction
    // maps it back. A 3-second cycle puts the slider at 6 with the label "3.0s"; moving it to 8
    // stores 1 second. The three uses of 9 must change together with the range.
    if (revolving) {
        // The slider runs slow to fast: it shows 9 − the cycle time.
        const SliderLine speed = makeSliderLine(
            tr("Speed"), 1, 8, 0, 9.0 - border.revolvingCycleSeconds,
            [edit](double v) { edit([v](auto& b) { b.revolvingCycleSeconds = 9.0 - v; }); },
            [](double v) { return secondsText(9.0 - v); }, 40, QStringLiteral("borderSpeed"));
        section->addWidget(speed.row);
        disabledWhenOff.push_back(speed.slider);
    }
    // The enabling switch is not in the list, so it stays usable to turn the border back on.
    onRefresh([this, disabledWhenOff] {
        const bool on = model_.brandKit().defaultBorderStyle.isEnabled;
        for (QWidget* w : disabledWhenOff) w->setEnabled(on);
    });
    column->addWidget(section);
}

// Unlike the border pane, this one takes its rows away when the headline is off instead of
// disabling them, so its switch asks for a rebuild and no refresh callback is needed.
void BrandKitSettingsTab::addHeadlinePane(QVBoxLayout* column, QWidget* host) {
    const BrandKit& kit = model_.brandKit();
    const BrandHeadlineStyle& headline = kit.headlineStyle;
    // Works as in the border pane, for the headline style.
    auto edit = [this](std::function<void(BrandHeadlineStyle&)> change) {
        model_.editKit([&change](BrandKit& k) { change(k.headlineStyle); });
    };
    auto* section = new ui::SettingsSection(tr("Auto Headline"), host);
    section->addRow(tr("Show auto headline"),
                    makeToggle(
                        kit.autoHeadlineEnabled,
                        [this](bool on) {
                            model_.editKit([on](BrandKit& k) { k.autoHeadlineEnabled = on; });
                            // Follows the edit, since the stored autoHeadlineEnabled decides
                            // whether the rows below are built.
                            scheduleRebuild();
                        },
                        QStringLiteral("autoHeadline")));
    if (kit.autoHeadlineEnabled) {
        section->addRow(tr("Font"), makePicker(
                                        builtinFontNames(), builtinFontIndex(headline.fontName),
                                        [edit](int index) {
                                            // Looked up before the edit, so the change carries a
                                            // font and not a picker index.
                                            const auto font = builtinFontAt(index);
                                            edit([font](auto& h) { h.fontName = font; });
                                        },
                                        QStringLiteral("headlineFont")));
        section->addRow(tr("Bold"), makeToggle(
                                        headline.isBold,
                                        [edit](bool on) { edit([on](auto& h) { h.isBold = on; }); },
                                        QStringLiteral("headlineBold")));
        // The step of 0 gives a continuous slider with 700 units of 0.001. The empty `{}` is a
        // null valueText, so no value label is made and the width 0 after it goes unused; the same
        // holds for the corner radius and width sliders below.
        section->addWidget(makeSliderLine(
                               tr("Size"), 0.7, 1.4, 0, headline.sizeScale,
                               [edit](double v) { edit([v](auto& h) { h.sizeScale = v; }); }, {}, 0,
                               QStringLiteral("headlineSize"))
                               .row);
        section->addRow(tr("Text"), makeColorWell(
                                        headline.textColorHex,
                                        [edit](const QString& hex) {
                                            edit([&hex](auto& h) { h.textColorHex = hex; });
                                        },
                                        QStringLiteral("headlineTextColor")));
        section->addRow(tr("Background"),
                        makeColorWell(
                            headline.backgroundColorHex,
                            [edit](const QString& hex) {
                                edit([&hex](auto& h) { h.backgroundColorHex = hex; });
                            },
                            QStringLiteral("headlineBackgroundColor")));
        section->addWidget(makeSliderLine(
                               tr("Corner radius"), 0, 1, 0, headline.cornerRadius,
                               [edit](double v) { edit([v](auto& h) { h.cornerRadius = v; }); }, {},
                               0, QStringLiteral("headlineCornerRadius"))
                               .row);
        section->addWidget(makeSliderLine(
                               tr("Width"), 0.5, 1.0, 0, headline.textBoxWidth,
                               [edit](double v) { edit([v](auto& h) { h.textBoxWidth = v; }); }, {},
                               0, QStringLiteral("headlineWidth"))
                               .row);
        // Eleven stops from 1.0 to 2.0. A stop computed as 1.0 + n × 0.1 can carry a tiny rounding
        // error, which secondsText() hides by printing one decimal.
        section->addWidget(makeSliderLine(
                               tr("Duration"), 1.0, 2.0, 0.1, headline.duration,
                               [edit](double v) { edit([v](auto& h) { h.duration = v; }); },
                               secondsText, 40, QStringLiteral("headlineDuration"))
                               .row);
    }
    column->addWidget(section);
}

}  // namespace vantorel::brandkit::views

/*
 * Builds the pieces that give the editor's panels a common look: a header row, a pill style for
 * buttons and an outlined frame. Style sheets are passed to ui::bindStyleSheet as functions that
 * read the design tokens when run, not as finished strings.
 */
#include "editor/views/editor_section.h"

#include "editor/views/editor_icons.h"
#include "ui/design_tokens.h"
#include "ui/theme_binding.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace vantorel::editor {

namespace DS = ui::DS;

QWidget* sectionHeader(const QString& symbol, const QString& title, QWidget* accessory,
                       QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("sectionHeader"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Created before the title on purpose: a plain findChild<QLabel*>() on the row returns the
    // first label, and the panel tests rely on that being the symbol.
    auto* icon = new QLabel(row);
    icon->setPixmap(icons::pixmap(symbol, DS::textSecondary(), 13));
    layout->addWidget(icon);
    auto* text = new QLabel(title, row);
    text->setObjectName(QStringLiteral("sectionTitle"));
    text->setFont(DS::fontLabel());
    ui::bindStyleSheet(text,
                       [] { return QStringLiteral("color: %1;").arg(DS::textSecondary().name()); });
    layout->addWidget(text);
    layout->addStretch(1);
    if (accessory) {
        // From here the row owns the accessory and deletes it along with itself.
        accessory->setParent(row);
        layout->addWidget(accessory);
    }
    return row;
}

// The disabled rule comes last and has the same weight as the checked one, so a button in both
// states keeps the accent background but takes the secondary text colour.
void stylePill(QAbstractButton* button) {
    button->setFont(DS::fontCaptionStrong());
    button->setCursor(Qt::PointingHandCursor);
    ui::bindStyleSheet(button, [] {
        return QStringLiteral(
                   "QAbstractButton { background: %1; color: %2; border: 1px solid %3;"
                   " border-radius: 6px; padding: 6px 10px; }"
                   "QAbstractButton:checked { background: %4; color: white; border-color: %4; }"
                   "QAbstractButton:disabled { color: %5; }")
            .arg(DS::controlBackground().name(), DS::textPrimary().name(), DS::separator().name(),
                 DS::accent().name(), DS::textSecondary().name());
    });
}

// Selecting by object name keeps the border off child widgets; a caller that renames the card
// loses this style.
QWidget* cardFrame(QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("editorCard"));
    ui::bindStyleSheet(card, [] {
        return QStringLiteral(
                   "#editorCard { background: %1; border: 1px solid %2; border-radius: 6px; }")
            .arg(DS::controlBackground().name(), DS::separator().name());
    });
    return card;
}

}  // namespace vantorel::editor

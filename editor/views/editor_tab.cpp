/*
 * Maps each side panel tab to its title and to its symbol name, using two independent switches
 * without state. A new tab needs a case in both.
 */
#include "editor/views/editor_tab.h"

namespace vantorel::editor {

// The panel tests also put the lower-cased title into their picture names, so adjust would give
// "color".
QString editorTabTitle(EditorTab tab) {
    switch (tab) {
        case EditorTab::captions:
            return QStringLiteral("Captions");
        case EditorTab::title:
            return QStringLiteral("Title");
        case EditorTab::reframe:
            return QStringLiteral("Reframe");
        case EditorTab::trim:
            return QStringLiteral("Trim");
        case EditorTab::adjust:
            return QStringLiteral("Color");
        case EditorTab::brand:
            return QStringLiteral("Brand");
        case EditorTab::social:
            return QStringLiteral("Social");
        case EditorTab::audio:
            return QStringLiteral("Audio");
    }
    // Reached only by a value outside the enumerators. Having no default case lets compilers warn
    // when a tab is left out.
    return {};
}

// These names are keys for icons::pixmap, so the spelling must match exactly.
QString editorTabSymbol(EditorTab tab) {
    switch (tab) {
        case EditorTab::captions:
            return QStringLiteral("text.bubble");
        case EditorTab::title:
            return QStringLiteral("textformat.size");
        case EditorTab::reframe:
            return QStringLiteral("crop");
        case EditorTab::trim:
            return QStringLiteral("scissors");
        case EditorTab::adjust:
            return QStringLiteral("slider.horizontal.3");
        case EditorTab::brand:
            return QStringLiteral("paintbrush.pointed");
        case EditorTab::social:
            return QStringLiteral("paperplane");
        case EditorTab::audio:
            return QStringLiteral("speaker.wave.2");
    }
    return {};
}

}  // namespace vantorel::editor

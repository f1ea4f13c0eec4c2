#pragma once

#include <QString>

#include <array>

namespace vantorel::editor {

// The side panel's tabs, in the tab rail's order.
enum class EditorTab { captions, title, reframe, trim, adjust, brand, social, audio };

inline constexpr std::array<EditorTab, 8> kAllEditorTabs = {
    EditorTab::captions, EditorTab::title, EditorTab::reframe, EditorTab::trim,
    EditorTab::adjust,   EditorTab::brand, EditorTab::social,  EditorTab::audio};

// The title shown in the rail and the panel header ("Color" for adjust).
QString editorTabTitle(EditorTab tab);
// The rail's symbol name.
QString editorTabSymbol(EditorTab tab);

}  // namespace vantorel::editor

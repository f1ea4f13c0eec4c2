#!/usr/bin/env bash
# Checks that dependencies point one way down the road: a file includes only
# its own area and what sits before it on the road, except an area's plain
# values in `model/`, which any area may use. Widgets live in the screens, in
# `ui/`, `players/`, `app/` and in an area's `views/`; nothing below `ui/` includes a
# widget.
#
# Chapters, custom clips, montage and social are services that the screens
# above `ui` show: their service libraries sit below `ui`, and their `views/`
# (with their tests, which link the views) sit with the screens.
set -euo pipefail
cd "$(dirname "$0")/.."

ROAD=(core platform media captions transcription analysis language treatments
      brandkit render export pipeline chapters customclip montage social ui players
      import projects clips editor transcript
      chapters/views customclip/views montage/views social/views app)
WIDGET_HEADERS='#include <(QtWidgets|QWidget|QDialog|QLabel|QPushButton|QToolButton|QApplication|QBoxLayout|QVBoxLayout|QHBoxLayout|QGridLayout|QFormLayout|QComboBox|QLineEdit|QMenu|QScrollArea|QStackedWidget|QCheckBox|QSlider|QListWidget|QTreeView|QListView|QMessageBox|QFileDialog|QAbstractButton|QFrame|QStyle|QSpinBox|QProgressBar|QVideoWidget)'

declare -A RANK
AREAS=()
for i in "${!ROAD[@]}"; do
  RANK[${ROAD[$i]}]=$i
  [[ "${ROAD[$i]}" == */views ]] || AREAS+=("${ROAD[$i]}")
done
UI_RANK=${RANK[ui]}

status=0
fail() { echo "layout: $*"; status=1; }

for area in "${AREAS[@]}"; do
  [ -d "$area" ] || continue
  while IFS= read -r file; do
    in_views=0; in_test=0
    [[ "$file" == "$area/views/"* ]] && in_views=1
    [[ "$file" == *_test.cpp || "$file" == *_test_support.* ]] && in_test=1
    rank=${RANK[$area]}
    if [ -n "${RANK[$area/views]+x}" ] && [ $((in_views + in_test)) -gt 0 ]; then
      rank=${RANK[$area/views]}
    fi
    while IFS= read -r line; do
      target=${line#*\"}; target=${target%%\"*}
      other=${target%%/*}
      [ "$other" = "$target" ] && continue          # a header beside this file
      if [ "$other" = testing ]; then
        [ $in_test -eq 1 ] || fail "$file includes $target outside a test"
        continue
      fi
      [ -n "${RANK[$other]+x}" ] || continue        # not one of our areas
      [[ "$target" == "$other/model/"* ]] && continue
      if [[ "$target" == "$other/views/"* ]]; then
        if [ -n "${RANK[$other/views]+x}" ]; then
          [ "${RANK[$other/views]}" -le "$rank" ] ||
            fail "$file includes the widget $target below the screens"
        else
          [ "$other" = "$area" ] || [ "$rank" -gt "$UI_RANK" ] || [ $in_views -eq 1 ] ||
            fail "$file includes the widget $target below the screens"
        fi
        continue
      fi
      [ "$other" = "$area" ] && continue
      if [ "${RANK[$other]}" -gt "$rank" ]; then
        # An area's views are screen-level: they may use the shared controls.
        [ $in_views -eq 1 ] && [ "$other" = ui ] && continue
        fail "$file includes $target, which sits above $area"
      fi
    done < <(grep -h '^#include "' "$file" || true)
    if [ "$rank" -lt "$UI_RANK" ] && [ $in_views -eq 0 ]; then
      grep -qE "$WIDGET_HEADERS" "$file" && fail "$file includes a widget header below the screens"
    fi
  done < <(find "$area" \( -name '*.h' -o -name '*.cpp' \) | sort)
done

[ $status -eq 0 ] && echo "layout: every dependency points down the road"
exit $status

#!/usr/bin/env bash
# Checks that dependencies point one way down the road written in road.txt: a
# file includes only its own area and what sits before it on the road, except
# an area's plain values in `model/`, which any area may use. Widgets live in
# the screens, in `ui/`, `players/`, `app/` and in an area's `views/`; nothing
# below `ui/` includes a widget. The README's drawing of the road is checked
# against the same order. (The build itself refuses an include of an area a
# library does not link; this check also keeps the order between areas that
# link each other's values.)
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t ROAD < <(grep -E '^[a-z]' road.txt)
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

# The README draws the road from the top down, one row a level: reading its
# rows from the bottom up, every area of a row sits after every area of the
# rows below it, and every area of the road is drawn.
drawing=$(sed -n '/^```$/,/^```$/p' README.md | grep -E '^[a-z]' || true)
previous=-1
drawn=" "
while IFS= read -r row; do
  names=$(printf '%s\n' "$row" | sed -E 's/ {2,}.*//; s/[·│]/ /g')
  low=1000; high=-1
  for name in $names; do
    [ -n "${RANK[$name]+x}" ] || continue
    drawn+="$name "
    r=${RANK[$name]}
    [ "$r" -lt "$low" ] && low=$r
    [ "$r" -gt "$high" ] && high=$r
  done
  [ "$high" -ge 0 ] || continue
  [ "$low" -gt "$previous" ] || fail "README draws '$row' above an area that road.txt puts after it"
  previous=$high
done < <(printf '%s\n' "$drawing" | tac)
for area in "${ROAD[@]}"; do
  [[ "$drawn" == *" $area "* ]] || fail "README's drawing of the road leaves out $area"
done

[ $status -eq 0 ] && echo "layout: every dependency points down the road"
exit $status

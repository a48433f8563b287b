#!/usr/bin/env bash
# Runs scripts/check-layers on small trees: a clean one, one with a single offence of each
# kind, one with files out of every layer, and broken orders.
# Usage: CheckLayersTest.sh PATH/TO/check-layers
set -euo pipefail

check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# put FILE LINE...: writes the lines to FILE under the tree being built.
put() {
  local file=$tree/$1
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}

# A clean tree: ui is ordered inside, io is only split into units of the top order.
clean_tree() {
  tree=$work/$1
  put src/CMakeLists.txt '# layer: core' '# layer: io/Errors io/formats' '# layer: ui' '# layer: io/Hooks' \
    'add_subdirectory(core)'
  put src/io/CMakeLists.txt 'add_library(io Hooks.cpp)'
  put src/ui/CMakeLists.txt '# layer: base' '# layer: left right' '# layer: shell'
  put src/core/Core.h '#pragma once'
  put src/core/Core.cpp '#include "core/Core.h"' '#include <ui/base/Base.h>'
  put src/io/Errors.h '  #  include "core/Core.h"'
  put src/io/formats/Reader.cpp '#include "core/Core.h"'
  put src/io/Hooks.cpp '#include "io/Hooks.h"' '#include "ui/shell/Shell.h"' '#include "io/formats/Reader.h"'
  put src/io/Hooks.h '#include "ui/left/Left.h"'
  put src/ui/base/Base.h '#include "io/Errors.h"' '#include "ui_form.h"' '#include "Local.h"'
  put src/ui/left/Left.h '#include "ui/base/Base.h"'
  put src/ui/left/Left.cpp '#include "ui/left/Left.h"' '#include <QWidget>' '#include "moc_Left.cpp"'
  put src/ui/right/Right.h '#include "io/formats/Reader.h"'
  put src/ui/shell/Shell.cpp '#include "ui/left/Left.h"' '#include "ui/right/Right.h"'
}

# expect NAME STATUS EXPECTED_OUTPUT: runs the check on the tree NAME.
expect() {
  local name=$1 want_status=$2 want=$3 got status=0
  got=$("$check" "$work/$name" 2>"$work/$name.err") || status=$?
  [[ $status == "$want_status" ]] || fail "$name: exit $status, expected $want_status"
  [[ $got == "$want" ]] || fail "$name: output was"$'\n'"$got"$'\n'"expected"$'\n'"$want"
}

clean_tree clean
expect clean 0 ""

# One upward include, of a header that is missing but lies in a unit, and one within a step
# of the ordered folder.
clean_tree offences
put src/core/Core.cpp '#include "core/Core.h"' '#include <vector>' '  #  include "ui/shell/Shell.h" // the window'
put src/ui/left/Left.cpp '#include "ui/left/Left.h"' '#include "ui/right/Right.h"'
expect offences 1 'src/core/Core.cpp:3: #include "ui/shell/Shell.h" : core may not include ui/shell (includes a layer above)
src/ui/left/Left.cpp:2: #include "ui/right/Right.h" : ui/left may not include ui/right (includes a folder of its own step)
2 layering offences'

# A new folder of an ordered one (named once, not at each include of it), a folder that only
# starts with a unit's name, and missing headers under a unit's name but in no unit.
clean_tree unplaced
put src/ui/extra/Extra.h '#include "core/Core.h"'
put src/ui/shell/Shell.cpp '#include "ui/extra/Extra.h"'
put src/corex/X.h '#pragma once'
put src/io/Hooks.cpp '#include "ui/gone/Gone.h"' '#include "io/Gone.h"'
expect unplaced 1 'src/corex/X.h: not in any layer (no unit of src/CMakeLists.txt holds it)
src/io/Hooks.cpp:1: #include "ui/gone/Gone.h" : the header is not in any layer
src/io/Hooks.cpp:2: #include "io/Gone.h" : the header is not in any layer
src/ui/extra/Extra.h: not in any layer (no unit of src/ui/CMakeLists.txt holds it)
4 layering offences'

# Broken orders stop the check before any file is judged: the message names the cause, then
# the file and the lines that replace it.
broken=(
  "is listed twice|src/CMakeLists.txt|# layer: core|# layer: io/Errors core"
  "is listed twice|src/ui/CMakeLists.txt|# layer: base left right shell|# layer: base"
  "names no folder|src/CMakeLists.txt|# layer: core io/Errors io/formats ui io/Hooks nowhere"
  "holds no|src/CMakeLists.txt|add_subdirectory(core)"
  "is not a unit|src/io/CMakeLists.txt|# layer: Hooks"
)
for i in "${!broken[@]}"; do
  IFS='|' read -ra row <<<"${broken[$i]}"
  clean_tree "broken$i"
  put "${row[@]:1}"
  expect "broken$i" 2 ""
  grep -qF -- "${row[0]}" "$work/broken$i.err" || fail "broken$i: stderr does not say \"${row[0]}\""
done

if ((failures)); then
  echo "$failures check(s) of check-layers failed" >&2
  exit 1
fi
echo "check-layers: all cases pass"

#!/usr/bin/env bash
# Collects every translatable text under src/ into translations/quorvix_en.ts.
# Texts already translated keep their translation; new ones arrive marked
# unfinished, to be translated in Qt Linguist (or in the file itself); texts
# no longer in the code are dropped. The build compiles the file.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
lupdate="$(qtpaths6 --query QT_HOST_BINS)/lupdate"
"$lupdate" -recursive src -extensions cpp,h -locations none -no-obsolete \
  -source-language zh_CN -target-language en -ts translations/quorvix_en.ts
grep -c 'type="unfinished"' translations/quorvix_en.ts | sed 's/^/Unfinished: /' || true

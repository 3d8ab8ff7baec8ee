#!/usr/bin/env bash
# Copies tables from the real window under Xvfb and gives them to LibreOffice
# as a paste would: the HTML flavour of コピー converted by Writer into a
# document and a PDF (a table with the same cells, each cell's text exact in
# pdftotext, the borders of the line type drawn: a page is left as PNG to
# look at), and the TAB text of 表をTab区切りでコピー read by Calc's text
# import (the same cells). Not run by test.sh: LibreOffice is heavy.
#
#   scripts/check-office-paste.sh [BUILD_DIR]     (default build)
# Needs libreoffice-writer, libreoffice-calc, poppler-utils, xdotool, xclip.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
window=
# RULEWEAVE_OFFICE_KEEP=1 keeps the files made, to look at.
trap '[ -n "$window" ] && kill "$window" 2>/dev/null; [ -n "${RULEWEAVE_OFFICE_KEEP:-}" ] || rm -rf "$work"' EXIT
FIRST_DISPLAY=${FIRST_DISPLAY:-90} source "$root/scripts/x-session.sh"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME"

# Kanji, kana, half-width katakana, numbers, HTML's own characters, a quote,
# a comma and a cell of two lines.
cat >"$work/sample.csv" <<'EOF'
品名,よみ,数量,メモ
東京都,とうきょう,12,"<b>&amp;</b>"
ﾐｶﾝ,みかん,3456,"赤い
青森産"
"a, ""b""",カタカナ,-7.5,x
EOF
# Below a rule under the heading only every line is a record: there, only the
# heading holds a cell of two lines.
cat >"$work/heading.csv" <<'EOF'
品名,よみ,数量,"メモ
(備考)"
東京都,とうきょう,12,"<b>&amp;</b>"
ﾐｶﾝ,みかん,3456,赤い
"a, ""b""",カタカナ,-7.5,x
EOF

# A copy of the program of its own, whose settings file beside it sets the case.
cp "$build/ui/ruleweave" "$work/ruleweave"

failures=0
check() {  # NAME LINE_TYPE HEADER_RULE_ONLY SAMPLE
    local name=$1 out=$work/$1 sample=$work/$4.csv
    mkdir -p "$out"
    python3 - "$sample" "$out/expected.json" <<'EOF'
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    json.dump(list(csv.reader(f)), open(sys.argv[2], 'w'), ensure_ascii=False)
EOF
    printf '[Attribute]\r\nLineType=%s\r\nQuotedCsv=1\r\nAutoFormat=0\r\nHeaderRuleOnly=%s\r\n' \
        "$2" "$3" >"$work/ruleweave.INI"
    "$work/ruleweave" "$sample" >/dev/null 2>&1 &
    window=$!
    local id
    id=$(xdotool search --sync --onlyvisible --pid "$window" | head -1)
    sleep 1
    xdotool windowactivate --sync "$id"
    # The text area has the focus: select all, copy, then the TAB copy from 編集.
    xdotool key --delay 100 ctrl+a ctrl+c
    sleep 0.5
    xclip -selection clipboard -o -t text/html >"$out/copy.html"
    xclip -selection clipboard -o -t UTF8_STRING >"$out/copy.txt"
    xdotool key --delay 200 alt+e b
    sleep 0.5
    xclip -selection clipboard -o -t UTF8_STRING >"$out/cells.tsv"
    kill "$window"
    wait "$window" 2>/dev/null || true
    window=

    (cd "$out" &&
        soffice --headless --infilter="HTML (StarWriter)" --convert-to odt copy.html >/dev/null 2>&1 &&
        soffice --headless --convert-to pdf copy.odt >/dev/null 2>&1 &&
        soffice --headless --infilter="Text - txt - csv (StarCalc):9,34,76,1" \
            --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' cells.tsv >/dev/null 2>&1)
    pdftotext -layout "$out/copy.pdf" "$out/copy.pdf.txt"
    pdftoppm -png -r 70 -f 1 -l 1 "$out/copy.pdf" "$out/page"
    if python3 - "$out" "$out/expected.json" "$name" <<'EOF'; then :; else failures=$((failures + 1)); fi
import csv, json, re, sys, zipfile
import xml.etree.ElementTree as ET
out, expected, name = sys.argv[1], json.load(open(sys.argv[2])), sys.argv[3]
ns = {'table': 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',
      'text': 'urn:oasis:names:tc:opendocument:xmlns:text:1.0',
      'style': 'urn:oasis:names:tc:opendocument:xmlns:style:1.0',
      'fo': 'urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0'}
content = ET.fromstring(zipfile.ZipFile(f'{out}/copy.odt').read('content.xml'))
tables = content.findall('.//table:table', ns)
ok = True
def fail(what):
    global ok
    ok = False
    print(f'{name}: {what}')
if len(tables) != 1:
    fail(f'{len(tables)} tables in the Writer document')
def text_of(element):
    # A <br> is a line break inside the paragraph; <text:s> stands for spaces.
    text = element.text or ''
    for child in element:
        if child.tag == f'{{{ns["text"]}}}line-break':
            text += '\n'
        elif child.tag == f'{{{ns["text"]}}}s':
            text += ' ' * int(child.get(f'{{{ns["text"]}}}c', '1'))
        else:
            text += text_of(child)
        text += child.tail or ''
    return text
rows = []
for row in tables[0].findall('.//table:table-row', ns) if tables else []:
    rows.append(['\n'.join(text_of(p) for p in cell.findall('text:p', ns))
                 for cell in row.findall('table:table-cell', ns)])
if rows != expected:
    fail(f'Writer cells {rows} != {expected}')
# Borders: the widths Writer gives the cells' styles.
widths = set()
for style in content.findall('.//style:style', ns):
    props = style.find('style:table-cell-properties', ns)
    if props is None:
        continue
    for side in ('', '-top', '-bottom', '-left', '-right'):
        value = props.get(f'{{{ns["fo"]}}}border{side}')
        if value and value != 'none':
            widths.add(value.split()[0])
print(f'{name}: cell border widths in the document: {sorted(widths)}')
if not widths:
    fail('no cell borders')
# Every cell's text in the PDF, exact.
pdf = open(f'{out}/copy.pdf.txt', encoding='utf-8').read()
for record in expected:
    for cell in record:
        for line in cell.split('\n'):
            if line and line not in pdf:
                fail(f'{line!r} not in the PDF text')
with open(f'{out}/cells.csv', newline='', encoding='utf-8') as f:
    calc = list(csv.reader(f))
if calc != expected:
    fail(f'Calc cells {calc} != {expected}')
if ok:
    print(f'{name}: Writer table of {len(rows)} x {len(rows[0])} cells as copied; '
          f'every cell in the PDF text; Calc cells as copied')
sys.exit(0 if ok else 1)
EOF
    cp "$out"/page*.png "${RULEWEAVE_OFFICE_PAGES:-/tmp}/office-paste-$name.png" 2>/dev/null || true
}

[ -z "${RULEWEAVE_OFFICE_KEEP:-}" ] || echo "files kept in $work"
check type1 1 0 sample
check type2 2 0 sample
check type3 3 0 sample
check type4 4 0 sample
check type3-heading 3 1 heading
echo "pages: ${RULEWEAVE_OFFICE_PAGES:-/tmp}/office-paste-*.png"
[ "$failures" -eq 0 ] && echo "all office checks passed" || { echo "$failures failed"; exit 1; }

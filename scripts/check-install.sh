#!/usr/bin/env bash
# Checks what `cmake --install` and `cpack -G DEB` make of a build folder
# (default: build): the installed tree, its desktop file, AppStream metadata
# and man pages, and the Debian packages, unpacked (never installed) and run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
id=io.github.ruleweave.ruleweave
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "check-install: $*" >&2
    exit 1
}

# The width and height a PNG file declares.
png_size() {
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ printf "%dx%d\n", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}

echo "-- installed tree"
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
icon_sizes=(16 24 32 48 64 128 256)
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
{
    printf '%s\n' /usr/bin/ruleweave /usr/bin/ruleweave-cli \
        "/usr/$libdir/ruleweave/ruleweave_browser.so" \
        "/usr/share/applications/$id.desktop" "/usr/share/metainfo/$id.metainfo.xml" \
        "/usr/share/icons/hicolor/scalable/apps/$id.svg" \
        /usr/share/man/man1/ruleweave.1.gz /usr/share/man/man1/ruleweave-cli.1.gz \
        /usr/share/bash-completion/completions/ruleweave-cli
    for size in "${icon_sizes[@]}"; do
        echo "/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
    done
} | sort >"$work/expected"
(cd "$work/root" && find . -type f | sed 's|^\.||' | sort) >"$work/installed"
diff -u "$work/expected" "$work/installed" || fail "the installed files are not the expected ones"
root="$work/root/usr"
for size in "${icon_sizes[@]}"; do
    actual=$(png_size "$root/share/icons/hicolor/${size}x${size}/apps/$id.png")
    [ "$actual" = "${size}x${size}" ] || fail "the ${size} px icon is $actual"
done

echo "-- desktop file, AppStream metadata, man pages"
desktop="$root/share/applications/$id.desktop"
desktop-file-validate "$desktop"
grep -qx 'Exec=ruleweave %F' "$desktop" || fail "Exec does not pass the files"
grep -qx "Icon=$id" "$desktop" || fail "Icon is not the installed icon"
if ! report=$(appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" 2>&1); then
    fail "AppStream metadata: $report"
fi
for program in ruleweave ruleweave-cli; do
    page="$work/$program.1"
    gzip -dc "$root/share/man/man1/$program.1.gz" >"$page"
    warnings=$(groff -man -Tutf8 -K utf8 -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "$program.1: $warnings"
    # Every option the program lists is explained on its page.
    rendered=$(groff -man -Tascii -K utf8 -P-cbou "$page" 2>/dev/null)
    for option in $("$root/bin/$program" --help | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u); do
        grep -qF -- "$option" <<<"$rendered" || fail "$program.1 does not explain $option"
    done
done

echo "-- bash completion"
# Loaded as bash-completion loads it, by the command's name, it completes a
# shortened option of the installed program, up to the "=" of its value.
completion="$root/share/bash-completion/completions/ruleweave-cli"
offered=$(bash -c 'source "$1" && COMP_WORDS=(ruleweave-cli --form) COMP_CWORD=1 &&
    _ruleweave_cli && echo "${COMPREPLY[*]}"' sh "$completion") ||
    fail "the installed bash completion does not load"
[ "$offered" = "--format=" ] || fail "the installed bash completion offers '$offered' for --form"
for option in $("$root/bin/ruleweave-cli" --help | grep -oE -- '^ +(-[a-z], )?--[a-z][a-z0-9-]*' |
    grep -oE -- '--[a-z0-9-]+'); do
    grep -qF -- "$option" "$completion" || fail "the bash completion lacks $option"
done

echo "-- Debian packages"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb="$build/ruleweave_${version}_$arch.deb"
browser_deb="$build/ruleweave-browser_${version}_$arch.deb"
rm -f "$deb" "$browser_deb"
if ! report=$(cd "$build" && cpack -G DEB 2>&1); then
    fail "cpack: $report"
fi
[ -f "$deb" ] || fail "cpack made no $deb"
[ -f "$browser_deb" ] || fail "cpack made no $browser_deb"
# Fails unless the Depends of the package file $1 name every package after it.
depends_on() {
    local deb=$1 depends needed
    shift
    depends=$(dpkg-deb -f "$deb" Depends)
    for needed in "$@"; do
        grep -qE "(^|, )$needed( |,|$)" <<<"$depends" ||
            fail "$(basename "$deb"): Depends lacks $needed: $depends"
    done
}
depends_on "$deb" fonts-ipafont-gothic qt6-translations-l10n libc6 libqt6widgets6
grep -qF fonts-noto-cjk <<<"$(dpkg-deb -f "$deb" Recommends)" ||
    fail "$(basename "$deb"): Recommends lacks fonts-noto-cjk: $(dpkg-deb -f "$deb" Recommends)"
# The program runs without a browser engine; only its plugin needs one.
if grep -q webengine <<<"$(dpkg-deb -f "$deb" Depends Pre-Depends)"; then
    fail "$(basename "$deb") requires Qt WebEngine: $(dpkg-deb -f "$deb" Depends)"
fi
depends_on "$browser_deb" libqt6webenginewidgets6 ruleweave
grep -qF "ruleweave (= $version)" <<<"$(dpkg-deb -f "$browser_deb" Depends)" ||
    fail "$(basename "$browser_deb") is not tied to ruleweave $version"
dpkg-deb -x "$deb" "$work/deb"
dpkg-deb -x "$browser_deb" "$work/deb"
(cd "$work/deb" && find . -type f | sed 's|^\.||' | sort) >"$work/packaged"
diff -u "$work/installed" "$work/packaged" || fail "the packages hold other files than the install"
dpkg-deb -c "$browser_deb" | grep -q "/ruleweave_browser.so$" ||
    fail "$(basename "$browser_deb") lacks the browser plugin"
expected_table='┏━━━━┳━━┳━━┓
┃品名    ┃数量┃単価┃
┣━━━━╋━━╋━━┫
┃ペン    ┃  12┃-1.5┃
┣━━━━╋━━╋━━┫
┃消しゴム┃   3┃    ┃
┗━━━━┻━━┻━━┛'
table=$("$work/deb/usr/bin/ruleweave-cli" tests/data/shift_jis.csv)
[ "$table" = "$expected_table" ] || fail "the packaged ruleweave-cli printed: $table"
[ "$("$work/deb/usr/bin/ruleweave" --version)" = "ruleweave $version" ] ||
    fail "the packaged ruleweave does not start"

echo "-- the packaged program's settings file"
# Run from /usr/bin, where the package installs it, in a mount namespace of
# its own in which the package's usr/bin stands in for the system's, and as
# root there: it names the user's own file, never one in /usr/bin.
settings_of() {
    "$@" --help | sed -n 's/^The settings file of this copy: //p'
}
config="$work/config"
installed_run() {
    XDG_CONFIG_HOME="$config" unshare --map-root-user --mount sh -c \
        'mount --bind "$1" /usr/bin && shift && exec "$@"' sh "$work/deb/usr/bin" "$@"
}
told=$(settings_of installed_run /usr/bin/ruleweave) ||
    fail "cannot run the packaged ruleweave from /usr/bin in a namespace of its own"
[ "$told" = "$config/ruleweave/ruleweave.INI" ] ||
    fail "the packaged ruleweave run from /usr/bin as root keeps its settings in '$told'"
# Anywhere else the same program is a portable copy.
told=$(XDG_CONFIG_HOME="$config" settings_of "$work/deb/usr/bin/ruleweave")
[ "$told" = "$work/deb/usr/bin/ruleweave.INI" ] ||
    fail "the packaged ruleweave run from its unpacked folder keeps its settings in '$told'"
echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) KiB, $(basename "$browser_deb"): $(du -k "$browser_deb" | cut -f1) KiB"

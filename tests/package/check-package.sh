#!/usr/bin/env bash
# check-package.sh BUILD_DIR VERSION
# Packs BUILD_DIR with its CPack configuration into a temporary folder and checks the package.
# Every fault is printed; the exit status is 1 when there was any, 77 when the tools are missing.
set -uo pipefail
build=$1
version=$2
for tool in cpack dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool non installato"; exit 77; }
done

faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAULT: cpack failed"
  exit 1
fi
arch=$(dpkg --print-architecture)
deb="$work/solvan_${version}_${arch}.deb"
[[ -f "$deb" ]] || { ls "$work"; echo "FAULT: $deb not made"; exit 1; }

# Control fields.
[[ $(dpkg-deb -f "$deb" Package) == solvan ]] || fault "Package is not solvan"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fault "Version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# From the binaries (dpkg-shlibdeps), then the plugins Qt loads at run time.
for dep in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6charts6 \
           libqt6svg6 libsqlite3-0 qt6-translations-l10n libqt6sql6-sqlite qt6-qpa-plugins; do
  sed 's/, */\n/g' <<<"$depends" | cut -d' ' -f1 | grep -qxF "$dep" || fault "Depends lacks $dep"
done

# Files: the programs, the desktop integration, the manual pages, the data; nothing outside
# /usr (the package writes nothing into homes or /etc).
id=example.norvesta.solvan
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/files"
for f in /usr/bin/solvan /usr/bin/solvan-setup /usr/bin/solvan-calc \
         /usr/share/applications/$id.desktop /usr/share/metainfo/$id.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/$id.svg \
         /usr/share/icons/hicolor/16x16/apps/$id.png /usr/share/icons/hicolor/48x48/apps/$id.png \
         /usr/share/icons/hicolor/256x256/apps/$id.png \
         /usr/share/man/man1/solvan.1.gz /usr/share/man/man1/solvan-setup.1.gz \
         /usr/share/man/man1/solvan-calc.1.gz \
         /usr/share/solvan/dati/comuni.csv /usr/share/solvan/dati/stations.csv \
         /usr/share/solvan/dati/localities.csv /usr/share/solvan/dati/surfaces.csv \
         /usr/share/solvan/dati/kits.csv /usr/share/solvan/screenshots/main-window.png \
         /usr/share/doc/solvan/copyright /usr/share/doc/solvan/changelog.gz; do
  grep -qxF "$f" "$work/files" || fault "missing $f"
done
outside=$(grep -Ev '^/(usr(/.*)?)?$' "$work/files")
[[ -z "$outside" ]] || fault "outside /usr: $outside"

root="$work/root"
dpkg-deb -x "$deb" "$root"
# Every PNG icon is a real image of its folder's size.
for png in "$root"/usr/share/icons/hicolor/*x*/apps/$id.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  if command -v file >/dev/null; then
    file "$png" | grep -q "${size/x/ x } *," || fault "$png is not a ${size} PNG: $(file -b "$png")"
  fi
done

# Menu entry and AppStream description.
desktop="$root/usr/share/applications/$id.desktop"
metainfo="$root/usr/share/metainfo/$id.metainfo.xml"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fault "desktop-file-validate"
else
  fault "desktop-file-validate not installed (scripts/install-deps --test)"
fi
grep -qx 'Exec=solvan' "$desktop" || fault "Exec is not 'solvan'"
grep -qx 'Categories=Office;Engineering;' "$desktop" || fault "Categories"
grep -qx "Icon=$id" "$desktop" || fault "Icon"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$metainfo" || fault "appstreamcli validate"
else
  fault "appstreamcli not installed (scripts/install-deps --test)"
fi
grep -q "<release version=\"$version\"" "$metainfo" || fault "metainfo: no release $version"
# The screenshots named are the ones the package installs (AppStream wants web addresses).
shots=$(grep -oE '<image>[^<]*</image>' "$metainfo" | sed -E 's|.*/([^/<]*)</image>|\1|')
[[ -n "$shots" ]] || fault "metainfo has no screenshots"
for shot in $shots; do
  [[ -f "$root/usr/share/solvan/screenshots/$shot" ]] || fault "metainfo screenshot $shot not installed"
done

# One version: every program says it, and the manual pages name every option --help shows.
for prog in solvan solvan-setup solvan-calc; do
  out=$("$root/usr/bin/$prog" --version 2>&1) || fault "$prog --version failed"
  [[ "$out" == "$prog $version" ]] || fault "$prog --version says '$out'"
  help=$("$root/usr/bin/$prog" --help 2>&1) || fault "$prog --help failed"
  page=$(zcat "$root/usr/share/man/man1/$prog.1.gz" | sed 's/\\-/-/g')
  grep -q "^\.TH ${prog^^} 1 .*\"Solvan $version\"" <<<"${page}" || fault "$prog.1: version"
  for opt in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    grep -qF -- "$opt" <<<"$page" || fault "$prog.1 does not describe $opt"
  done
  for section in SINTASSI OPZIONI FILE "STATO DI USCITA" ESEMPI; do
    grep -qx "\.SH $section" <<<"$page" || fault "$prog.1 lacks $section"
  done
done

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" || fault "lintian reports errors"
fi

[[ $faults -eq 0 ]] || { echo "$faults fault(s)"; exit 1; }
echo "package ok: $deb"

#!/usr/bin/env bash
# tst_packaging.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FALHOU: $*" >&2; exit 1; }

stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log"
libdir=$(cd "$stage/usr" && dirname "$(find . -name 'libcorvanta_platform.so.0' | head -n 1)")
libdir=${libdir#./}
[ -n "$libdir" ] || fail "libcorvanta_platform.so.0 não instalada"
for f in "usr/$libdir/libcorvanta_platform.so" "usr/$libdir/corvanta/libcorvanta_patch.so" usr/bin/corvanta-host \
    usr/include/corvanta/exports.h usr/include/corvanta/TF_Espelho_Nota_Saida.h usr/include/corvanta/db/query.h \
    "usr/$libdir/cmake/Corvanta/CorvantaConfig.cmake" "usr/$libdir/pkgconfig/corvanta.pc"; do
    [ -e "$stage/$f" ] || fail "$f não instalado"
done
[ -z "$(find "$stage/usr/include" -name '*_p.h')" ] || fail "cabeçalhos privados instalados"
# /etc for a /usr build; a build tree configured for another prefix keeps its own etc.
example=$(find "$stage" -path '*etc/corvanta/corvanta.ini' | head -n 1)
[ -n "$example" ] || fail "corvanta.ini não instalado"
[ "$(stat -c %a "$example")" = 600 ] || fail "corvanta.ini sem modo 0600"
if grep -Eq '^(password|role_password)=.+' "$example"; then
    fail "corvanta.ini de exemplo traz uma senha"
fi
# The library shows only its routines; the platform library carries its version.
readelf -d "$stage/usr/$libdir/libcorvanta_platform.so.0" | grep -q 'SONAME.*libcorvanta_platform.so.0' ||
    fail "SONAME ausente"

# A settings file of the test's own, so no setting of this machine is read.
ini=$work/corvanta.ini
(umask 077 && printf '[database]\nrole_name=QUENO_USER\nrole_password=SenhaDeTeste1\n' >"$ini")
export CORVANTA_CONFIG=$ini QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/xdg
mkdir -m 700 "$work/xdg"
unset CORVANTA_PATCH_LIBRARY

# The installed host runs from the staging folder and finds its library there.
db=$work/demo.db
"$stage/usr/bin/corvanta-host" init-demo --db "$db" --size small >/dev/null
"$stage/usr/bin/corvanta-host" --db "$db" >"$work/bind.log" 2>&1 || { cat "$work/bind.log"; fail "host instalado"; }

# A host project built against the installed package with find_package.
cmake -S "$src/tinyhost" -B "$work/tinyhost" -DCMAKE_PREFIX_PATH="$stage/usr" -DCMAKE_BUILD_TYPE=Release \
    >"$work/tinyhost.log" 2>&1 || { cat "$work/tinyhost.log"; fail "find_package(Corvanta)"; }
cmake --build "$work/tinyhost" >>"$work/tinyhost.log" 2>&1 || { cat "$work/tinyhost.log"; fail "compilação do host"; }
grep -q "$stage/usr/$libdir/corvanta/libcorvanta_patch.so" "$work/tinyhost/CMakeCache.txt" "$work/tinyhost/CMakeFiles/tinyhost.dir/flags.make" ||
    fail "CORVANTA_PATCH_LIBRARY não aponta para a instalação"
LD_LIBRARY_PATH="$stage/usr/$libdir" "$work/tinyhost/tinyhost" "$db" || fail "DBSync/LibExit na biblioteca instalada"

# The same host with pkg-config.
pc() { PKG_CONFIG_PATH="$stage/usr/$libdir/pkgconfig" pkg-config "$@" corvanta; }
flags=$(pc --cflags --libs)
case "$flags" in *-lcorvanta_platform*) ;; *) fail "pkg-config: $flags" ;; esac
[ "$(realpath "$(pc --variable=includedir)")" = "$stage/usr/include" ] || fail "pkg-config includedir"
[ "$(realpath "$(pc --variable=patchlibrary)")" = "$stage/usr/$libdir/corvanta/libcorvanta_patch.so" ] ||
    fail "pkg-config patchlibrary"
# shellcheck disable=SC2086
g++ -fPIC -o "$work/tinyhost-pc" "$src/tinyhost/main.cpp" \
    -DPATCH_LIBRARY="\"$stage/usr/$libdir/corvanta/libcorvanta_patch.so\"" $flags || fail "compilação com pkg-config"
init_db=$work/demo2.db
cp "$db" "$init_db"
LD_LIBRARY_PATH="$stage/usr/$libdir" "$work/tinyhost-pc" "$init_db" >/dev/null || fail "host de pkg-config"

# The Debian packages: names, contents and declared dependencies.
(cd "$build" && cpack -G DEB -B "$work/debs" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
lib_deb=$(ls "$work"/debs/libcorvanta0_*.deb)
host_deb=$(ls "$work"/debs/corvanta-host_*.deb)
dev_deb=$(ls "$work"/debs/libcorvanta-dev_*.deb)
lib_files=$(dpkg-deb -c "$lib_deb")
host_files=$(dpkg-deb -c "$host_deb")
dev_files=$(dpkg-deb -c "$dev_deb")
has() { grep -q -- "$2" <<<"$1"; }
has "$lib_files" "usr/$libdir/corvanta/libcorvanta_patch.so" || fail "pacote da biblioteca"
has "$lib_files" "usr/$libdir/libcorvanta_platform.so.0" || fail "pacote da biblioteca (plataforma)"
has "$lib_files" "^-rw------- .* ./etc/corvanta/corvanta.ini" || fail "corvanta.ini no pacote"
has "$lib_files" "include/" && fail "cabeçalhos no pacote da biblioteca"
has "$host_files" "usr/bin/corvanta-host" || fail "pacote do host"
has "$dev_files" "usr/include/corvanta/exports.h" || fail "pacote de desenvolvimento"
has "$dev_files" "cmake/Corvanta/CorvantaConfig.cmake" || fail "configuração CMake no pacote"
[ "$(dpkg-deb -I "$lib_deb" conffiles)" = /etc/corvanta/corvanta.ini ] || fail "corvanta.ini não é conffile"
deps=$(dpkg-deb -f "$lib_deb" Depends)
for p in libqt6core6 libqt6widgets6 libqt6printsupport6 libsqlite3-0 libodbc2 libxlsxwriter; do
    case "$deps" in *"$p"*) ;; *) fail "dependência $p ausente em: $deps" ;; esac
done
case "$(dpkg-deb -f "$host_deb" Depends)" in *libcorvanta0*) ;; *) fail "host sem dependência da biblioteca" ;; esac
case "$(dpkg-deb -f "$dev_deb" Depends)" in *libcorvanta0*qt6-base-dev*) ;; *) fail "dev sem dependências" ;; esac
echo "instalação, host externo e pacotes verificados"

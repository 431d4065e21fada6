#!/bin/sh
# The catalog sits below the SQL layer and the server: it includes none of
# their headers, and its library needs none of the symbols they define, so
# the catalog can be built, tested and changed without them.
# Usage: check_catalog_layer.sh CATALOG_SOURCE_DIR CATALOG_LIB UPPER_LIB...
set -u
src=$1; catalog=$2; shift 2
status=0
includes=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](sql|server|oci|tools)/' "$src")
if [ -n "$includes" ]; then
    echo "catalog includes headers of a stage above it:"
    echo "$includes"
    status=1
fi
tmp=$(mktemp -d) || exit 2
trap 'rm -rf "$tmp"' EXIT
nm -u "$catalog" 2>/dev/null | awk '$1 == "U" { print $2 }' | sort -u >"$tmp/needed"
if [ ! -s "$tmp/needed" ]; then
    echo "cannot read the undefined symbols of $catalog"
    exit 2
fi
for lib in "$@"; do
    # Strong definitions only: inline and template code (W, V) is in every
    # library that uses it.
    nm --defined-only "$lib" 2>/dev/null | awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }' | sort -u >"$tmp/defined"
    if [ ! -s "$tmp/defined" ]; then
        echo "cannot read the symbols of $lib"
        exit 2
    fi
    used=$(comm -12 "$tmp/needed" "$tmp/defined")
    if [ -n "$used" ]; then
        echo "catalog uses symbols of $(basename "$lib"):"
        echo "$used" | c++filt
        status=1
    fi
done
exit $status

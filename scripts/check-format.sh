#!/usr/bin/env bash
# Checks the layout of the C and C++ lines changed since the commit named in
# .ci/format-base against .clang-format (the nearest one to each file).
# Lines nobody touched since then are left as they are.
#
#   check-format.sh          print the needed changes as a diff; fail if any
#   check-format.sh --fix    apply them to the working tree instead
#
# Without that commit (a shallow clone that does not reach it) the check is
# skipped with a warning: there is nothing to compare with.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if ! git rev-parse --git-dir >/dev/null 2>&1; then
  echo "check-format: not a git checkout, skipped" >&2
  exit 0
fi
base=$(tr -d '[:space:]' < .ci/format-base)
if ! git cat-file -e "$base^{commit}" 2>/dev/null; then
  shallow=$(git rev-parse --is-shallow-repository 2>/dev/null || echo unknown)
  echo "check-format: WARNING: base commit $base is not in this clone (shallow: $shallow);" \
       "layout not checked. 'git fetch --unshallow' makes it available." >&2
  exit 0
fi
for tool in clang-format git-clang-format; do
  if ! command -v "$tool" >/dev/null; then
    echo "check-format: $tool is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done

args=(--extensions c,h,cpp "$base")
if [ "${1:-}" = "--fix" ]; then
  git clang-format --force "${args[@]}" || true
  exit 0
fi

# git clang-format 14 exits 0 either way: a diff in its output is the verdict.
out=$(git clang-format --diff "${args[@]}")
if ! grep -q '^diff --git' <<<"$out"; then
  echo "check-format: lines changed since ${base:0:12} follow .clang-format"
else
  echo "$out"
  echo "check-format: the lines above do not follow .clang-format;" \
       "scripts/check-format.sh --fix applies the changes" >&2
  exit 1
fi

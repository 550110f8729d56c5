#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it
# with the project's .clang-format, and lists those files.
#   check-format.sh        check
#   check-format.sh --fix  format them in place
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
formatter=$(command -v clang-format-14 || command -v clang-format)

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    "$formatter" -i "${sources[@]}"
    exit 0
fi

unformatted=()
for source in "${sources[@]}"; do
    if ! "$formatter" --dry-run -Werror "$source" >/dev/null 2>&1; then
        unformatted+=("$source")
    fi
done
if [ ${#unformatted[@]} -ne 0 ]; then
    echo "Not formatted as .clang-format says (scripts/check-format.sh --fix formats them):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
echo "${#sources[@]} C++ files formatted as .clang-format says"

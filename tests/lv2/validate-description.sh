#!/usr/bin/env bash
# Validates the LV2 bundle's Turtle files with sord_validate against the LV2
# schemas that lv2-dev installs. The Turtle that JUCE 7.0.5 writes has a few
# findings of its own, listed in allowed-findings.txt; any other finding
# fails, and so does an allowed one that no longer appears (the list would
# then hide nothing and should shrink).
#   validate-description.sh <bundle folder>
set -euo pipefail
export LC_ALL=C

bundle=$1
here=$(cd "$(dirname "$0")" && pwd)

mapfile -t schemas < <(dpkg-query -L lv2-dev | grep '\.ttl$')
if [ ${#schemas[@]} -eq 0 ]; then
    echo "No LV2 schema files: is lv2-dev installed?" >&2
    exit 1
fi

report=$(sord_validate -l "${schemas[@]}" "$bundle"/*.ttl 2>&1 || true)
if ! grep -q '^Found [0-9]* errors among' <<<"$report"; then
    echo "sord_validate did not run to the end:" >&2
    echo "$report" >&2
    exit 1
fi

# One finding per line (some continue on a line that starts with a tab),
# blank node labels made neutral.
findings=$(awk '/^error: / { if (line != "") print line; line = $0; next }
                /^\t/      { line = line $0; next }
                           { if (line != "") print line; line = "" }
                END        { if (line != "") print line }' <<<"$report" |
           sed -E 's/\tb[0-9]+(\t|$)/\t_:b\1/g; s/\t+/ /g' | sort)
allowed=$(grep -v '^#' "$here/allowed-findings.txt" | grep -v '^$' | sort)

unexpected=$(comm -23 <(echo "$findings") <(echo "$allowed"))
missing=$(comm -13 <(echo "$findings") <(echo "$allowed"))

echo "$report" | tail -n 1
if [ -n "$unexpected" ]; then
    echo "Findings beyond those of JUCE's own Turtle:" >&2
    echo "$unexpected" >&2
    exit 1
fi
if [ -n "$missing" ]; then
    echo "Allowed findings that no longer appear (remove them from allowed-findings.txt):" >&2
    echo "$missing" >&2
    exit 1
fi
echo "Only the $(echo "$allowed" | wc -l) findings of JUCE's own Turtle."

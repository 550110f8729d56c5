#!/usr/bin/env bash
# Writes the macOS variant of the embedded resources' code with the resource
# generator, assembles it for x86-64 macOS with clang's integrated assembler
# and checks the object: Mach-O, and every resource that BinaryData.h names
# defined as a global symbol, with room for its bytes and the trailing zero
# byte before the next one. The listing, compiled for the same target, refers
# to exactly those symbols, and the header is the one the Linux build uses.
#
#   macos-resource-assembly.sh SOURCE_DIR WORK_DIR LINUX_HEADER
set -euo pipefail

source_dir=$1
work_dir=$2
linux_header=$3
target=x86_64-apple-macos10.13

rm -rf "$work_dir"
mkdir -p "$work_dir"
cmake -DAPPLE=ON "-DZENTRILE_BINARY_DATA_DIR=$work_dir" -P "$source_dir/cmake/BinaryDataCode.cmake"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmp -s "$work_dir/BinaryData.h" "$linux_header" || fail "BinaryData.h differs from the Linux build's"

clang-14 -target "$target" -c "$work_dir/BinaryDataBytes.S" -o "$work_dir/BinaryDataBytes.o"
llvm-objdump-14 -h "$work_dir/BinaryDataBytes.o" >"$work_dir/sections.txt"
grep -q "file format mach-o 64-bit x86-64" "$work_dir/sections.txt" || fail "not a Mach-O x86-64 object"

# The listing needs no more of the system than strcmp: a declaration of it
# stands in for the SDK's <cstring>.
mkdir -p "$work_dir/include"
echo 'namespace std { int strcmp (const char*, const char*); }' >"$work_dir/include/cstring"
clang++-14 -target "$target" -std=c++17 -nostdinc -nostdinc++ -isystem "$work_dir/include" \
    -c "$work_dir/BinaryData.cpp" -o "$work_dir/BinaryData.o"

llvm-nm-14 "$work_dir/BinaryDataBytes.o" >"$work_dir/defined.txt"
llvm-nm-14 "$work_dir/BinaryData.o" | awk '$1 == "U" && $2 ~ /^_zentrile_resource_/ { print $2 }' | sort >"$work_dir/referenced.txt"

# Name, size and symbol of every resource: the sizes from the header, the
# symbols from the listing's pointers (Mach-O prefixes C names with "_").
sed -n 's/^ *const int *\(temp_binary_data_[0-9]*\)Size = \([0-9]*\);$/\1 \2/p' "$work_dir/BinaryData.h" | sort >"$work_dir/sizes.txt"
sed -n 's/^const char\* \(temp_binary_data_[0-9]*\) = \(zentrile_resource_[0-9]*\);$/\1 _\2/p' "$work_dir/BinaryData.cpp" | sort >"$work_dir/symbols.txt"
count=$(sed -n 's/^ *const int namedResourceListSize = \([0-9]*\);$/\1/p' "$work_dir/BinaryData.h")
[ "$(wc -l <"$work_dir/sizes.txt")" -eq "$count" ] || fail "the header names $(wc -l <"$work_dir/sizes.txt") sizes for $count resources"
[ "$(wc -l <"$work_dir/symbols.txt")" -eq "$count" ] || fail "the listing points at $(wc -l <"$work_dir/symbols.txt") symbols for $count resources"
awk '{ print $2 }' "$work_dir/symbols.txt" | sort | cmp -s - "$work_dir/referenced.txt" ||
    fail "the compiled listing refers to other symbols than its pointers name"

# Each symbol global ("S": in a section other than text or data) and followed
# by its bytes and the zero byte, before the next symbol (at most 15 bytes of
# alignment later) or the end of the section.
section_hex=$(awk '$2 == "__const" { print $3 }' "$work_dir/sections.txt")
[ -n "$section_hex" ] || fail "no __const section"
section_size=$((16#$section_hex))
join "$work_dir/sizes.txt" "$work_dir/symbols.txt" | sort -k3 >"$work_dir/expected.txt"
awk -v section_size="$section_size" '
    function hex(text,    i, value) {
        value = 0
        for (i = 1; i <= length(text); ++i)
            value = value * 16 + index("0123456789abcdef", tolower(substr(text, i, 1))) - 1
        return value
    }
    BEGIN { n = 0; bad = 0 }
    FILENAME == ARGV[1] { if ($2 == "S") address[$3] = hex($1); next }
    {
        if (!($3 in address)) { printf "%s (%s) is not defined as a global symbol\n", $3, $1; bad = 1; next }
        name[n] = $1; symbol[n] = $3; size[n] = $2; start[n] = address[$3]; ++n
    }
    END {
        for (i = 0; i < n; ++i) {
            end = section_size
            for (j = 0; j < n; ++j)
                if (start[j] > start[i] && start[j] < end) end = start[j]
            room = end - start[i]
            if (room < size[i] + 1 || room > size[i] + 16) {
                printf "%s (%s): %d bytes up to the next symbol for %d bytes and the zero byte\n", symbol[i], name[i], room, size[i]
                bad = 1
            }
        }
        exit bad
    }' "$work_dir/defined.txt" "$work_dir/expected.txt" || fail "the resources are not all in the object"

echo "$count resources assembled for $target"

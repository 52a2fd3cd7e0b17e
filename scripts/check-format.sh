#!/usr/bin/env bash
# Checks that the project's own C++ files are formatted as .clang-format says, with Debian's
# clang-format; prints what differs and fails if anything does. To format them instead:
#   scripts/check-format.sh --fix
set -euo pipefail
source "$(dirname "$0")/lib.sh"

ensure_packages "${VELKOR_FORMAT_PACKAGES[@]}"

mapfile -t sources < <(cd "$VELKOR_ROOT" && find engine processor editor tests hosttests bench windows \
    -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

cd "$VELKOR_ROOT"
if [ "${1:-}" = "--fix" ]; then
    clang-format -i --style=file "${sources[@]}"
else
    clang-format --dry-run -Werror --style=file "${sources[@]}"
    echo "Formatting: ${#sources[@]} files as .clang-format says"
fi

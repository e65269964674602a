#!/usr/bin/env bash
# Fails when a folder of src/ includes a header of a folder above it. The folders from the bottom:
# base, io, tariff, accounting, check, report, run; every include points to its own folder or one below.
# Tests may include anything; they sit beside their module but are not part of the layers.
set -euo pipefail
src=${1:?usage: layers_check.sh SRC_DIR}
layers=(base io tariff accounting check report run)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

failed=0
while IFS= read -r file; do
  folder=$(basename "$(dirname "$file")")
  if [[ -z ${rank[$folder]+x} ]]; then
    echo "$file: folder '$folder' is not one of the layers (${layers[*]})"
    failed=1
    continue
  fi
  while IFS= read -r included; do
    target=${included%%/*}
    [[ -n ${rank[$target]+x} ]] || continue
    if ((rank[$target] > rank[$folder])); then
      echo "$file includes $included: $folder may not depend on $target, which lies above it"
      failed=1
    fi
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file")
done < <(find "$src" -mindepth 2 -type f \( -name '*.h' -o -name '*.cc' \) ! -name '*_test.cc' | sort)
if ((failed == 0)); then echo "every include of $src points down or sideways"; fi
exit $failed

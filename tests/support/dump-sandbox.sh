#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs a command in a bubblewrap sandbox in which /data is a fresh tmpfs holding only an
# empty /data/vendor/audiohal/audio_dump/, the library's fixed dump directory. The rest of
# the file system is bound as it is, so the host's own /data is never touched.
#   tests/support/dump-sandbox.sh COMMAND [ARGS...]
set -euo pipefail

args=()
for entry in /*; do
    case "$entry" in
        /data | /dev | /proc) ;;
        *)
            if [ -L "$entry" ]; then
                args+=(--symlink "$(readlink "$entry")" "$entry")
            elif [ -d "$entry" ]; then
                args+=(--bind "$entry" "$entry")
            fi
            ;;
    esac
done

exec bwrap "${args[@]}" --dev-bind /dev /dev --bind /proc /proc --setenv QUORVEL_DUMP_DIR_IS_SCRATCH 1 \
    --tmpfs /data --dir /data/vendor/audiohal/audio_dump --chdir "$PWD" -- "$@"

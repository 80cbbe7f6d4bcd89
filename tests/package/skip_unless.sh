#!/bin/sh
# Runs a validator when it is installed; otherwise reports the test as skipped (status 77).
#   skip_unless.sh TOOL [ARGUMENTS...]
if ! command -v "$1" >/dev/null 2>&1; then
    echo "$1 is not installed: skipped (it comes with scripts/dev's packages)"
    exit 77
fi
exec "$@"

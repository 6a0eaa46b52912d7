#!/usr/bin/env bash
# skip.sh: how a test that cannot run here says so. Sourced, it gives skip REASON; run, it skips with
# the reason given. By hand a skip stays a skip (exit 77, which CTest shows as skipped) with its
# reason; with MIRABO_REQUIRE_ALL=1 (as CI runs) it is a failure with the reason, so that a suite
# never goes missing in silence.
skip() {
    if [ "${MIRABO_REQUIRE_ALL:-0}" = 1 ]; then
        echo "FAIL: $* (MIRABO_REQUIRE_ALL=1: every suite must run)" >&2
        exit 1
    fi
    echo "SKIPPED: $*"
    exit 77
}
if [ "${BASH_SOURCE[0]}" = "$0" ]; then skip "$@"; fi

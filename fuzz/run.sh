#!/usr/bin/env bash
# Builds the libFuzzer targets (a separate clang configuration with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each for a while.
#
#   fuzz/run.sh [--check] [-t SECONDS] [TARGET...]
#
#   --check      only tell (exit status 0) whether clang with libFuzzer is here
#   -t SECONDS   time per target (default 60)
#   TARGET       the targets to run (default: all, see docs/FUZZING.md)
#
# The build goes to $QUILLON_FUZZ_BUILD (default build-fuzz/ in the source
# tree). New inputs found go to $QUILLON_FUZZ_BUILD/corpus/TARGET, crashing
# inputs to $QUILLON_FUZZ_BUILD/artifacts/; fuzz/corpus/TARGET holds the
# hand-written seeds and is only read. Exit status 1 when a target failed.
set -euo pipefail
cd "$(dirname "$0")/.."

targets_all=(fuzz_reply_text fuzz_import_file fuzz_log_line fuzz_column_spec fuzz_date_time
    fuzz_cp936 fuzz_sim_commands fuzz_sim_state_file fuzz_at_exchange)
build="${QUILLON_FUZZ_BUILD:-build-fuzz}"
seconds=60

have_libfuzzer() {
    command -v clang++ >/dev/null 2>&1 || return 1
    local probe
    probe="$(mktemp -d)"
    echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
        >"$probe/probe.cpp"
    clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" \
        >/dev/null 2>&1
    local status=$?
    rm -rf "$probe"
    return $status
}

targets=()
while [ $# -gt 0 ]; do
    case "$1" in
    --check)
        have_libfuzzer
        exit $?
        ;;
    -t)
        seconds="$2"
        shift 2
        ;;
    *)
        targets+=("$1")
        shift
        ;;
    esac
done
[ ${#targets[@]} -gt 0 ] || targets=("${targets_all[@]}")

if ! have_libfuzzer; then
    echo "fuzz/run.sh: clang++ with libFuzzer (-fsanitize=fuzzer) is not installed" >&2
    exit 2
fi

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j2 --target "${targets[@]}"

mkdir -p "$build/artifacts"
failed=()
for t in "${targets[@]}"; do
    mkdir -p "$build/corpus/$t"
    echo "== $t: ${seconds} s"
    # The first directory takes the new inputs; the seeds stay untouched.
    if ! "$build/bin/$t" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$t-" "$build/corpus/$t" "fuzz/corpus/$t" \
        >"$build/$t.log" 2>&1; then
        failed+=("$t")
        tail -n 40 "$build/$t.log"
    fi
    grep -E '^stat::number_of_executed_units|^Done ' "$build/$t.log" || true
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz/run.sh: failed: ${failed[*]} (inputs in $build/artifacts/)" >&2
    exit 1
fi

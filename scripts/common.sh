# Sourced by scripts/test, scripts/fuzz and scripts/bench: installs what is missing, then sets the
# build's launcher, the sanitizers' options and configure(). Not a program of its own.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

scripts/setup

jobs=$(nproc)
launcher=()
if command -v ccache >/dev/null 2>&1 && [ "${CCACHE_DISABLE:-}" != 1 ]; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # The test programs compile through precompiled headers, which ccache caches only when told
    # that their definitions and time macros may be trusted.
    export CCACHE_SLOPPINESS=pch_defines,time_macros
fi
supp="$root/tests/sanitizers"
# Allocation stacks unwound in full: the fast unwinder stops inside libraries built without frame
# pointers, and the leak suppressions name library functions deeper in the stack.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"

configure() { # folder, then extra cmake arguments
    local dir=$1; shift
    cmake -S . -B "build/$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
}

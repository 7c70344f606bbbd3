# Shared settings for the build scripts: sourced, not run.
NIMBRA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export NIMBRA_ROOT

# Let ccache share results between clones in different folders.
CCACHE_BASEDIR="$(dirname "$NIMBRA_ROOT")"
export CCACHE_BASEDIR
export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
export CCACHE_NOHASHDIR=1

NIMBRA_JOBS="${NIMBRA_JOBS:-$(nproc)}"
export NIMBRA_JOBS

# Configures and builds one tree: nimbra_build DIR [cmake args...]
nimbra_build() {
    local dir="$1"
    shift
    cmake -S "$NIMBRA_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" --parallel "$NIMBRA_JOBS"
}

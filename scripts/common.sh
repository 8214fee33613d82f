# The steps the scripts share; each script sources this file first.
# root: the source folder. jobs: parallel jobs (ASTRION_JOBS, else every
# processor).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${ASTRION_JOBS:-$(nproc)}"

# Runs a command with its output in a log that is shown only when it fails.
quietly() {  # command...
  local log status=0
  log="$(mktemp)"
  "$@" >"$log" 2>&1 || status=$?
  [[ $status -eq 0 ]] || cat "$log" >&2
  rm -f "$log"
  return "$status"
}

# Configures the folder of a preset in CMakePresets.json and builds it (all,
# or the targets named), with its output shown only when it fails.
quiet_build() {  # preset [target...]
  local preset="$1"
  shift
  local targets=()
  [[ $# -eq 0 ]] || targets=(--target "$@")
  (cd "$root" && quietly cmake --preset "$preset" && quietly cmake --build --preset "$preset" -j "$jobs" "${targets[@]}")
}

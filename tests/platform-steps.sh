# Shared steps of the checks that run another host's program (Windows under
# Wine, arm64 under qemu, WebAssembly under node) against this host's:
# sourced by those scripts, which set $step (the word their lines begin
# with) and $repo first.

say() { echo "$step: $*"; }
# 77: the check cannot be made on this machine; 1: a real difference.
cannot() { say "cannot check here: $*"; exit 77; }
differs() { say "FAILED: $*"; exit 1; }

# Every named command on PATH, or the check cannot be made here.
need_tools() {  # command...
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || cannot "$tool is missing"
  done
}

# A build directory of one of the project's presets, configured and built;
# the compilers' words are shown only when it fails.
build() {  # preset dir
  local preset=$1 dir=$2 log=$2/build-steps.log
  mkdir -p "$dir"
  if ! { (cd "$repo" && cmake --preset "$preset" && cmake --build --preset "$preset" -j "$(nproc)"); } >"$log" 2>&1; then
    cat "$log"
    differs "the build in $dir failed"
  fi
}

# The gtest filter of the whole-run suites: those named in the given test
# files, whatever their names; parameterised ones carry a prefix. Sets
# whole_run_filter, and says which suites they are.
find_whole_run_suites() {  # test-file...
  local suites
  suites=$(grep -ho -E '^(TEST|TEST_F|TEST_P)\( *[A-Za-z0-9_]+' "$@" 2>/dev/null |
    sed -E 's/^[A-Z_]+\( *//' | sort -u)
  [[ -n $suites ]] || differs "no whole-run suite found"
  whole_run_filter=
  for s in $suites; do whole_run_filter+="${whole_run_filter:+:}$s.*:*/$s.*"; done
  say "whole-run suites: $(echo $suites)"
}

# The example data through one program and answer into dir: its standard
# output, standard error, exit status and every file left behind.
run_example() {  # answer dir command...
  local answer=$1 dir=$2
  shift 2
  mkdir -p "$dir/files"
  cp "$repo/examples/KVBMET.INP" "$repo/examples/TOWER.MET" "$dir/files/"
  local status=0
  (cd "$dir/files" && printf '%s\r\n' "$answer" |
    timeout 120 "$@" >"$dir/stdout" 2>"$dir/stderr") || status=$?
  echo "$status" >"$dir/status"
}

# Both answers through this host's program and the other's; sets
# examples_failed to 1 on any difference.
compare_examples() {  # scratch other-name host-program other-command...
  local scratch=$1 other=$2 host_program=$3
  shift 3
  examples_failed=0
  for answer in 1 2; do
    run_example "$answer" "$scratch/host-$answer" "$host_program"
    run_example "$answer" "$scratch/$other-$answer" "$@"
    if diff -r "$scratch/host-$answer" "$scratch/$other-$answer" >"$scratch/diff-$answer" 2>&1; then
      say "examples, answer $answer: $(cat "$scratch/host-$answer/status") as exit status," \
        "$(ls "$scratch/host-$answer/files" | tr '\n' ' ')and both streams the same bytes"
    else
      cat "$scratch/diff-$answer"
      for side in host "$other"; do
        for f in stdout stderr status; do
          echo "--- $side, answer $answer, $f:"
          od -A d -c "$scratch/$side-$answer/$f" | head -8
        done
      done
      say "examples, answer $answer: the $other program differs from this host's"
      examples_failed=1
    fi
  done
  if [[ ! -s $scratch/host-1/files/TOWER.ASC || ! -s $scratch/host-2/files/TOWER.BIN ]]; then
    say "the example runs wrote no output file"
    examples_failed=1
  fi
}

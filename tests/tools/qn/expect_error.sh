# Sourced by the qn test scripts: expect_error PATTERN COMMAND [ARG...] runs
# the command and fails (through the script's own `fail`) unless it exits
# non-zero with PATTERN in what it printed.
expect_error() {
  local pattern=$1; shift
  local out rc=0
  out=$("$@" 2>&1) || rc=$?
  [[ $rc != 0 ]] || fail "exit 0 for: $*"
  grep -q -- "$pattern" <<< "$out" || fail "message for '$*' lacks '$pattern': $out"
}

#!/usr/bin/env bash
# Wall times of the stages of a CI run, for the test script to source: `ci_stage NAME COMMAND...`
# runs a stage and notes how long it took (a failing stage ends the run with its exit code, as
# `set -e` would); `ci_timing_report` prints the table, the total and the machine's core count.
ci_timing_names=()
ci_timing_seconds=()
ci_timing_start=$(date +%s)

ci_stage() {
  local name=$1 start status=0
  shift
  start=$(date +%s)
  "$@" || status=$?
  ci_timing_names+=("$name")
  ci_timing_seconds+=($(( $(date +%s) - start )))
  if [ "$status" -ne 0 ]; then
    ci_timing_names[-1]="$name (failed)"
    exit "$status"
  fi
}

ci_timing_report() {
  local i
  echo
  echo "CI stage times (wall, $(nproc) cores):"
  for i in "${!ci_timing_names[@]}"; do
    printf '  %-16s %5d s\n' "${ci_timing_names[$i]}" "${ci_timing_seconds[$i]}"
  done
  printf '  %-16s %5d s\n' "total" $(( $(date +%s) - ci_timing_start ))
}

#!/usr/bin/env bash
# `qn analytics list` and `summary` on a store of EVENTS events beside the
# sqlite3 shell doing the same query with the same output shape (tab-separated
# rows in id order; counts by service, kind and name). Five runs of each,
# interleaved, on CPUS; prints the median wall time and peak memory of each and
# the ratio to the shell.
#
#   bench/tools/qn/analytics_vs_sqlite.sh BUILD_DIR [EVENTS] [CPUS]
set -euo pipefail
build=$(cd "$1" && pwd)
events=${2:-1000000}
cpus=${3:-0-3}
qn=$build/tools/qn/qn
for tool in "$qn" sqlite3 /usr/bin/time taskset; do
  command -v "$tool" > /dev/null || { echo "analytics bench: $tool is missing (scripts/setup installs it; build the qn target)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db=$work/analytics.sqlite

# The game's table, filled with a plausible mix: three services' kinds, a
# few hundred event names, parameters on some rows.
sqlite3 "$db" "CREATE TABLE events (id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL,
  service TEXT NOT NULL, kind TEXT NOT NULL, name TEXT NOT NULL, parameter_name TEXT NOT NULL,
  value TEXT NOT NULL, progression_status TEXT NOT NULL);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $events)
INSERT INTO events (time, service, kind, name, parameter_name, value, progression_status)
SELECT strftime('%Y-%m-%dT%H:%M:%S.000Z', 1767225600 + i, 'unixepoch'),
       CASE i % 3 WHEN 0 THEN 'progression-analytics' ELSE 'event-analytics' END,
       CASE i % 3 WHEN 0 THEN 'progression' ELSE 'event' END,
       'stage_' || (i % 300), CASE i % 4 WHEN 0 THEN 'level' ELSE '' END, CAST(i % 1000 AS TEXT),
       CASE i % 3 WHEN 0 THEN 'Complete' ELSE '' END
FROM n;"
rows=$(sqlite3 "$db" "SELECT count(*) FROM events")
[[ $rows == "$events" ]] || { echo "analytics bench: the store holds $rows events, not $events" >&2; exit 1; }

list_sql="SELECT id, time, service, kind, name, parameter_name, value, progression_status FROM events ORDER BY id"
summary_sql="SELECT count(*), service, kind, name FROM events GROUP BY service, kind, name ORDER BY service, kind, name"

# The two sides must print the same rows, or the comparison is not of equal work.
"$qn" analytics list --db "$db" | tail -n +2 > "$work/qn.list" 2> "$work/qn.err" || { cat "$work/qn.err" >&2; exit 1; }
sqlite3 -separator $'\t' "$db" "$list_sql" > "$work/shell.list"
cmp -s "$work/qn.list" "$work/shell.list" || { echo "analytics bench: qn analytics list and the shell print different rows" >&2; diff "$work/qn.list" "$work/shell.list" | head -5 >&2; exit 1; }

run() { # NAME COMMAND...: one timed run, appended to $work/times
  local name=$1; shift
  /usr/bin/time -f "$name %e %M" -a -o "$work/times" taskset -c "$cpus" "$@" > /dev/null
}
for _ in 1 2 3 4 5; do
  run qn-list "$qn" analytics list --db "$db"
  run shell-list sqlite3 -separator $'\t' "$db" "$list_sql"
  run qn-summary "$qn" analytics summary --db "$db"
  run shell-summary sqlite3 -separator $'\t' "$db" "$summary_sql"
done
echo "qn analytics on $events events (median of 5: wall s, peak MB; ratio to the sqlite3 shell):"
awk '{ n[$1]++; t[$1, n[$1]] = $2; m[$1, n[$1]] = $3 }
  function median(a, k,   i, j, v, c, s) { c = n[k]; for (i = 1; i <= c; i++) s[i] = a[k, i];
    for (i = 2; i <= c; i++) { v = s[i]; for (j = i - 1; j >= 1 && s[j] > v; j--) s[j + 1] = s[j]; s[j + 1] = v }
    return s[int((c + 1) / 2)] }
  END { split("list summary", ws, " ");
    for (w = 1; w <= 2; w++) { q = "qn-" ws[w]; b = "shell-" ws[w];
      printf "  %-8s qn %.2f s %.1f MB   sqlite3 %.2f s %.1f MB   %.2fx\n", ws[w], median(t, q), median(m, q) / 1024,
        median(t, b), median(m, b) / 1024, median(t, q) / median(t, b) } }' "$work/times"

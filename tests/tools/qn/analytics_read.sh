#!/usr/bin/env bash
# qn analytics list and summary on a real store: tab-separated and JSON rows
# in id order, filters, counts in byte order, and a refused limit.
set -euo pipefail
qn=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/expect_error.sh"
db=$work/analytics.sqlite
sqlite3 "$db" "CREATE TABLE events (id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL,
  service TEXT NOT NULL, kind TEXT NOT NULL, name TEXT NOT NULL, parameter_name TEXT NOT NULL,
  value TEXT NOT NULL, progression_status TEXT NOT NULL);
INSERT INTO events (time, service, kind, name, parameter_name, value, progression_status) VALUES
  ('2026-01-02T03:04:05.006Z', 'event-analytics', 'event', 'b', '', '1', ''),
  ('2026-01-02T03:04:06.000Z', 'event-analytics', 'event', 'B', 'p', 'say \"hi\"', ''),
  ('2026-01-02T03:04:07.000Z', 'progression-analytics', 'progression', 'b', '', '', 'Complete'),
  ('2026-01-02T03:04:08.000Z', 'event-analytics', 'event', 'b', '', '2', '');"
tab=$'\t'

out=$("$qn" analytics list --db "$db" --service event-analytics -n 2)
want="id${tab}time${tab}service${tab}kind${tab}name${tab}parameter${tab}value${tab}status
1${tab}2026-01-02T03:04:05.006Z${tab}event-analytics${tab}event${tab}b${tab}${tab}1${tab}
2${tab}2026-01-02T03:04:06.000Z${tab}event-analytics${tab}event${tab}B${tab}p${tab}say \"hi\"${tab}"
[[ $out == "$want" ]] || fail "list gave '$out'"

out=$("$qn" analytics list --db "$db" --newest -n 1 --json)
want='[
  {
    "id": 4,
    "time": "2026-01-02T03:04:08.000Z",
    "service": "event-analytics",
    "kind": "event",
    "name": "b",
    "parameterName": "",
    "value": "2",
    "progressionStatus": ""
  }
]'
[[ $out == "$want" ]] || fail "list --json gave '$out'"
[[ $("$qn" analytics list --db "$db" --json --name absent) == "[]" ]] || fail "an empty JSON list is not []"
[[ $("$qn" analytics list --db "$db" --json | grep -c '"id"') == 4 ]] || fail "the JSON list lost rows"

out=$("$qn" analytics summary --db "$db")
want="count${tab}service${tab}kind${tab}name
1${tab}event-analytics${tab}event${tab}B
2${tab}event-analytics${tab}event${tab}b
1${tab}progression-analytics${tab}progression${tab}b
4${tab}(all)"
[[ $out == "$want" ]] || fail "summary gave '$out'"

expect_error "--limit must be 0 or more" "$qn" analytics list --db "$db" -n -1
echo "qn analytics list/summary: ok"

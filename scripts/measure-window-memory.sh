#!/usr/bin/env bash
# Peak memory of the window over all its processes (the program and WebKit's web and
# network processes), with a company open, under Xvfb. Uses the window's test build to
# create and open a company through the pages' own bridge, then samples every 100 ms.
#   bash scripts/measure-window-memory.sh [seconds]    (after scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
exe=$PWD/out/bexlor-window-test
home=$(mktemp -d)
runner=""
# Ends what this script started: xvfb-run's children (the program and Xvfb), then xvfb-run.
cleanup() {
  if [ -n "$runner" ]; then
    for child in $(pgrep -P "$runner" || true); do kill "$child" 2>/dev/null || true; done
    kill "$runner" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
  fi
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
unset DBUS_SESSION_BUS_ADDRESS
export BEXLOR_TEST_SCRIPT='
(async () => {
  const call = (cmd, args = {}) => new Promise((resolve) => {
    const id = 900000 + Math.floor(Math.random() * 1000);
    const page = window.__bexlorReply;
    window.__bexlorReply = (i, ok, v) => { if (i === id) { window.__bexlorReply = page; resolve(v); } else if (page) page(i, ok, v); };
    window.webkit.messageHandlers.bexlor.postMessage(JSON.stringify({id, cmd, args}));
  });
  await new Promise((r) => setTimeout(r, 1000));
  if (sessionStorage.getItem("opened")) {
    const open = await call("current_company");
    window.webkit.messageHandlers.bexlorTest.postMessage(JSON.stringify({print: "open company: " + (open && open.name)}));
    return;
  }
  sessionStorage.setItem("opened", "1");
  const made = await call("create_company", {name: "Maple Street Bakery", fiscalYearStartMonth: 1, modules: ["sales", "purchases", "sales_tax"]});
  await call("open_company", {file: made.file});
  await call("finish_setup");
  location.reload();
})();'
xvfb-run -a -s '-screen 0 1600x1000x24 -nolisten tcp' "$exe" >"$home/out" 2>&1 &
runner=$!
sleep 1
peak=0
peak_at=""
end=$((SECONDS + seconds))
while [ $SECONDS -lt $end ]; do
  # The program and its WebKit helpers, found by the program's process id.
  main=$(pgrep -n -f "^$exe" || true)
  if [ -n "$main" ]; then
    pids="$main $( (pgrep -P "$main" || true) | tr "\n" " ")"
    total=0
    for p in $pids; do
      rss=$(awk '/^VmRSS/ {print $2}' /proc/$p/status 2>/dev/null || echo 0)
      total=$((total + ${rss:-0}))
    done
    if [ $total -gt $peak ]; then peak=$total; peak_at="$(for p in $pids; do printf '%s=%sKiB ' "$(cat /proc/$p/comm 2>/dev/null)" "$(awk '/^VmRSS/ {print $2}' /proc/$p/status 2>/dev/null)"; done)"; fi
    hwm=0
    for p in $pids; do
      h=$(awk '/^VmHWM/ {print $2}' /proc/$p/status 2>/dev/null || echo 0)
      hwm=$((hwm + ${h:-0}))
    done
  fi
  sleep 0.1
done
sed -n 's/^TEST //p' "$home/out"
echo "peak RSS summed over the window's processes: $((peak / 1024)) MiB ($peak_at)"
echo "sum of each process's own peak (VmHWM) at the end: $((hwm / 1024)) MiB"

#!/usr/bin/env bash
# Drives tests/platform/windows/console_probe.cpp under wine in a real pseudo-terminal: tmux
# types at it as a user would at a Windows console.
#   console_e2e.sh WINE_RUN PREFIX PROBE.exe
# What a pseudo-terminal under wine cannot show: a real console window's close button
# (CTRL_CLOSE_EVENT) and Ctrl+Break; they take the same path through the handler as Ctrl+C.
set -euo pipefail
wine_run=$1 prefix=$2 probe=$3

work=$(mktemp -d)
socket=$work/tmux.sock
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
failures=0

screen() { tmux -S "$socket" capture-pane -p -S - -t probe; }

# Polls the screen until it shows `text`, for up to 120 s (wine starts slowly on a busy machine).
wait_for() {
  local text=$1
  for _ in $(seq 1200); do
    if screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  echo "timed out waiting for \"$text\"; the screen shows:" >&2
  screen >&2
  return 1
}

expect() {
  local name=$1 text=$2
  if screen | grep -qF -- "$text"; then
    echo "ok: $name"
  else
    echo "FAILED: $name: the screen lacks \"$text\"" >&2
    failures=$((failures + 1))
  fi
}

start_probe() {
  tmux -S "$socket" new-session -d -s probe -x 120 -y 30 \
    "$wine_run $prefix $probe $*; echo \"exit status \$?\"; sleep 600"
}

# Raw mode: each key arrives as the bytes a terminal sends, and the console's input mode is
# back as it was afterwards. Not typed here, because wine's console in a pseudo-terminal
# differs from Windows' there: Ctrl+C (wine raises the Ctrl+C event even in raw mode, where
# Windows delivers the key), Home and End (wine does not know tmux's sequences for them), and
# Escape closely followed by another key (wine reads the pair as Alt+key). The translation of
# those key events is checked in console_keys_test.cpp.
start_probe keys
wait_for ready
tmux -S "$socket" send-keys -t probe Up Down Left Right
tmux -S "$socket" send-keys -t probe -l 'aä'
tmux -S "$socket" send-keys -t probe C-r BSpace
sleep 1
tmux -S "$socket" send-keys -t probe Escape
sleep 1
tmux -S "$socket" send-keys -t probe DC Enter
wait_for "exit status"
expect "keys" "keys 1b5b411b5b421b5b441b5b4361c3a4127f1b1b5b337e0d"
expect "mode restored" "mode restored"
expect "exit status 0" "exit status 0"
tmux -S "$socket" kill-session -t probe

# Text reaches the console as UTF-8, which the console is switched to while we write and
# switched back from when the terminal is restored (as at exit, after Ctrl+C or a crash).
start_probe output
wait_for "exit status"
expect "umlauts and euro sign shown" "Grüße €"
if screen | grep -qE '^code pages ([0-9]+) 65001 \1$'; then echo "ok: code page restored"; else
  echo "FAILED: code page not switched and restored: $(screen | grep 'code pages')" >&2; failures=$((failures + 1)); fi
tmux -S "$socket" kill-session -t probe

# Ctrl+C outside raw mode ends the program, and its temporary file goes with it.
folder=$work/downloads
mkdir "$folder"
# Windows takes forward slashes too; wine shows the Linux root as drive Z:.
start_probe interrupt "Z:$folder"
wait_for holding
if ls -A "$folder" | grep -q '^\.tmp'; then echo "ok: temporary file present"; else
  echo "FAILED: no temporary file while held" >&2; failures=$((failures + 1)); fi
tmux -S "$socket" send-keys -t probe C-c
wait_for "exit status"
if [[ -z $(ls -A "$folder") ]]; then echo "ok: temporary file deleted"; else
  echo "FAILED: left behind: $(ls -A "$folder")" >&2; failures=$((failures + 1)); fi
expect "the program ended" "exit status"
tmux -S "$socket" kill-session -t probe

exit $((failures > 0))

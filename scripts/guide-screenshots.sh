#!/usr/bin/env bash
# Makes the screenshots of docs/USER_GUIDE.md (docs/guide/*.png): the real
# program against unlocker-sim with the sample groups
# (scripts/sample-unlocker-state.sh), on an Xvfb screen of 1280x800 with the
# openbox window manager (so that the window opens maximized, as on a
# desktop), driven by xdotool (mouse clicks and keys) and captured with
# ImageMagick's import.
#
# The click positions below are those of the maximized window on that screen
# with openbox's default theme and the fonts of scripts/install-deps.sh; a
# change of the program's layout means measuring them again (take a shot and
# read the positions off the image).
#
# The program and its library are copied into a temporary directory, so the
# log view shows only this run's log.
# QUILLON_SKIP_DEPS=1 skips the package check; QUILLON_BUILD_DIR=<dir> uses
# that build directory instead of build/; QUILLON_GUIDE_DIR=<dir> writes the
# images there instead of docs/guide/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
root="$PWD"
build="${QUILLON_BUILD_DIR:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
out="${QUILLON_GUIDE_DIR:-$root/docs/guide}"

if [ "${QUILLON_SKIP_DEPS:-}" != "1" ]; then
    scripts/install-deps.sh
    quillon_ensure_packages xdotool imagemagick openbox
fi

[ -f "$build/CMakeCache.txt" ] || cmake --preset default -B "$build" -DQUILLON_WERROR=OFF >/dev/null
cmake --build "$build" -j2 --target Quillon vaultix unlocker-sim

# ---- positions on the 1280x800 screen ---------------------------------------
nav_log=(59 245)          # navigation bar: 查看操作日志
nav_history=(59 375)      # navigation bar: 历史记录
group_combo=(478 107)     # the group combo; its open list has one item per 30 pixels
group_item_3=(400 170)    #   the third group in the open list
delete_group=(766 103)    # 删除分组
manual_entry=(308 774)    # 手工补录
save_file=(534 774)       # 保存电子锁信息
import_codes=(759 774)    # 导入授权码
write_unlocker=(872 774)  # 写入解锁器
row_first_y=166           # the first row of the list; rows are 23 pixels apart
row_height=23
barcode_x=330             # the barcode column
auth_x=740                # the authorization-code column

dir="$(mktemp -d "${TMPDIR:-/tmp}/quillon-guide.XXXXXX")"
pids=()
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill -TERM "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$dir"
}
trap cleanup EXIT

mkdir -p "$dir/program" "$dir/ports" "$dir/home" "$out"
cp "$build/bin/Quillon" "$build/bin/libvaultix.so" "$dir/program/"

display=""
for n in $(seq 91 130); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        display=":$n"
        break
    fi
done
[ -n "$display" ] || { echo "guide-screenshots.sh: no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
pids+=($!)
# GSETTINGS_BACKEND=memory: GTK keeps its settings in memory (no D-Bus here).
export DISPLAY="$display" GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory HOME="$dir/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME
for _ in $(seq 1 100); do
    xdotool getmouselocation >/dev/null 2>&1 && break
    sleep 0.1
done
# Dialogs centred on the screen, the rest of openbox as it comes.
cat >"$dir/openbox.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <placement><policy>Smart</policy><center>yes</center></placement>
</openbox_config>
EOF
openbox --config-file "$dir/openbox.xml" >"$dir/openbox.log" 2>&1 &
pids+=($!)
sleep 1

shot() { # NAME: the whole screen, once the last repaint is done
    sleep 0.8
    import -window root "$dir/shot.png"
    # 256 colours are plenty for the interface and halve the file.
    convert "$dir/shot.png" -colors 256 "PNG8:$out/$1.png"
    echo "guide-screenshots.sh: $out/$1.png"
}
click() { xdotool mousemove "$1" "$2" click 1; }
row_y() { echo $((row_first_y + ($1 - 1) * row_height)); }
wait_window() { # TITLE (a regular expression): a shown window of that title
    timeout 30 xdotool search --sync --onlyvisible --name "$1" >/dev/null || {
        echo "guide-screenshots.sh: no window '$1' appeared; the program said:" >&2
        cat "$dir/program.log" >&2
        exit 1
    }
}
box_shown() { xdotool search --onlyvisible --name '^Quillon$' >/dev/null 2>&1; }
# Answers the message boxes that come up within 1.5 s of each other.
close_boxes() {
    while box_shown || { sleep 1.5 && box_shown; }; do close_box; done
}
close_box() { # the program's message box (caption Quillon), answered OK
    wait_window '^Quillon$'
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Quillon$' | head -n 1)" \
        key Return
    for _ in $(seq 1 50); do
        box_shown || return 0
        sleep 0.1
    done
}
# xdotool cannot match Chinese window titles, so questions (captions 提示,
# 确认) are told by the number of the program's shown windows.
windows_shown() { xdotool search --onlyvisible --class Quillon 2>/dev/null | wc -l; }
wait_more_windows() { # COUNT: until more than COUNT windows are shown
    for _ in $(seq 1 100); do
        [ "$(windows_shown)" -gt "$1" ] && return 0
        sleep 0.2
    done
    echo "guide-screenshots.sh: no dialog appeared" >&2
    exit 1
}
# The record view asks before it drops unsaved changes: answer Yes.
confirm_if_asked() { # COUNT: the number of windows shown before the click
    sleep 1
    if [ "$(windows_shown)" -gt "$1" ]; then
        xdotool key Return
        sleep 1
    fi
}

start_sim() { # [unlocker-sim options...]: the sample unlocker as COM3
    [ -f "$dir/state.txt" ] || scripts/sample-unlocker-state.sh "$dir/state.txt"
    quillon_start_sim "$dir/sim.out" \
        "$build/bin/unlocker-sim" --link "$dir/ports/COM3" --state "$dir/state.txt" "$@"
    pids+=("$quillon_sim_pid")
    quillon_wait_for_port || exit 1
}
stop_sim() {
    quillon_stop_sim
    rm -f "$dir/sim.out"
}
program_pid=""
start_program() {
    # From the home directory, where the file dialogs then open.
    (cd "$HOME" && exec env VAULTIX_PORT_DIR="$dir/ports" "$dir/program/Quillon") \
        >>"$dir/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
}
stop_program() {
    kill -TERM "$program_pid"
    wait "$program_pid" 2>/dev/null || true
}

# ---- no unlocker attached -----------------------------------------------------
start_program
wait_window '^Quillon$'
shot trouble-no-unlocker
close_boxes
stop_program

# ---- the sample unlocker ----------------------------------------------------------
start_sim
start_program
wait_window '^Quillon$'
shot connect
close_box
# Group 1 holds four invalid records: the validation's count message.
wait_window '^Quillon$'
shot invalid-records
close_box
shot records

click "${group_combo[@]}"
shot groups
click "${group_item_3[@]}"
close_boxes

# Group 3 holds eight records: a ninth by hand, barcode and code typed in.
click "${manual_entry[@]}"
shot manual-entry
xdotool mousemove "$barcode_x" "$(row_y 9)" click --repeat 2 --delay 80 1
sleep 0.5
xdotool type --delay 40 'WJCGTAAL17CPN9B1'
shot edit-barcode
xdotool key Return
xdotool mousemove "$auth_x" "$(row_y 9)" click --repeat 2 --delay 80 1
sleep 0.5
xdotool type --delay 20 '5DE182633F830ADE0482F3D749BC9940'
xdotool key Return
shot edited

# Export the nine records.
click "${save_file[@]}"
sleep 2
shot export-dialog
xdotool key ctrl+a
xdotool type --delay 20 "$HOME/group3.txt"
xdotool key Return
sleep 1.5
[ -s "$HOME/group3.txt" ] || { echo "guide-screenshots.sh: the export wrote nothing" >&2; exit 1; }

# Import three records with their authorization codes.
printf '%s\r\n' '3,KFR35WBP2N100001,0,1,5DE182633F830ADE0482F3D749BC9940' \
    '3,KFR35WBP2N100002,0,0,0482F3D749BC99405DE182633F830ADE' \
    '3,KFR35WBP2N100003,0,1,' >"$HOME/import.txt"
before=$(windows_shown)
click "${import_codes[@]}"
confirm_if_asked "$before"
sleep 1
xdotool key ctrl+l
sleep 0.3
xdotool type --delay 20 "$HOME/import.txt"
shot import-dialog
xdotool key Return
sleep 1.5
shot imported

before=$(windows_shown)
click "${write_unlocker[@]}"
wait_more_windows "$before" # the question before the write; Yes is its default
sleep 0.5
shot write-question
xdotool key Return
wait_window '^Quillon$'
shot write-done
close_box

before=$(windows_shown)
click "${delete_group[@]}"
wait_more_windows "$before"
shot delete-group
xdotool key Escape # Cancel: nothing is deleted
sleep 0.5

click "${nav_log[@]}"
sleep 1.5
shot log-view

# The record history: every read, the export, the import and the write.
click "${nav_history[@]}"
sleep 1.5
shot history-view
stop_program
stop_sim

# ---- an unlocker that refuses records: a partial write ---------------------------
start_sim --refuse-writes
start_program
wait_window '^Quillon$'
close_boxes
click "${group_combo[@]}"
sleep 0.5
click "${group_item_3[@]}"
close_boxes
before=$(windows_shown)
click "${write_unlocker[@]}"
wait_more_windows "$before"
sleep 0.5
xdotool key Return
wait_window '^Quillon$'
shot trouble-partial-write
close_box
stop_program
stop_sim

echo "guide-screenshots.sh: done"

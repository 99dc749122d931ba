# What the scripts share; sourced (". scripts/lib.sh"), never run. Messages
# start with the name of the script that sourced it.
#
#   quillon_as_root COMMAND...         the command as root (through sudo
#                                      unless already root)
#   quillon_ensure_packages [--always] PACKAGE...
#                                      installs the Debian packages that are
#                                      missing (apt-get update first, apt's
#                                      output only on errors); none missing:
#                                      no apt call, unless --always, which
#                                      installs them all in any case
#   quillon_apt_update                 apt-get update, tried three times, never
#                                      fatal (the install after it is)
#   quillon_start_sim OUT COMMAND...   starts an unlocker-sim command line
#                                      (possibly behind env or setpriv) in the
#                                      background, its standard output in OUT
#   quillon_wait_for_port              waits until that simulator serves its
#                                      port link; false, with a message, when
#                                      it ended or 5 s passed
#   quillon_stop_sim                   ends it (SIGTERM) and waits for it

quillon_as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

quillon_ensure_packages() {
    local always=false p
    if [ "${1:-}" = "--always" ]; then
        always=true
        shift
    fi
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    local wanted=("${missing[@]}")
    $always && wanted=("$@")
    [ ${#wanted[@]} -gt 0 ] || return 0
    echo "${0##*/}: installing ${wanted[*]}" >&2
    # A package of another architecture (wine32:i386) needs that architecture.
    for p in "${wanted[@]}"; do
        case "$p" in *:*) quillon_as_root dpkg --add-architecture "${p#*:}" ;; esac
    done
    quillon_apt_update
    DEBIAN_FRONTEND=noninteractive quillon_as_root apt-get install -y -qq --no-install-recommends \
        "${wanted[@]}" >/dev/null
}

# apt-get update, tried again when a mirror answers with a half-synced index
# ("File has unexpected size"); after the third failure the lists apt already
# has are used, and the install that follows says whether they were enough.
quillon_apt_update() {
    local try
    for try in 1 2 3; do
        quillon_as_root apt-get update -qq && return 0
        echo "${0##*/}: apt-get update failed (try $try of 3)" >&2
        [ "$try" -lt 3 ] && sleep $((try * 15))
    done
    echo "${0##*/}: going on with the package lists apt has" >&2
}

quillon_sim_pid=""
quillon_sim_out=""

quillon_start_sim() {
    quillon_sim_out=$1
    shift
    "$@" >"$quillon_sim_out" &
    quillon_sim_pid=$!
}

# The simulator prints one line once it serves the port:
#   unlocker-sim: serving SLAVE at PATH
quillon_wait_for_port() {
    local _
    for _ in $(seq 1 100); do
        grep -q "^unlocker-sim: serving " "$quillon_sim_out" 2>/dev/null && return 0
        if ! kill -0 "$quillon_sim_pid" 2>/dev/null; then
            echo "${0##*/}: unlocker-sim did not start" >&2
            return 1
        fi
        sleep 0.05
    done
    echo "${0##*/}: unlocker-sim did not report its port within 5 s" >&2
    return 1
}

quillon_stop_sim() {
    if [ -n "$quillon_sim_pid" ] && kill -0 "$quillon_sim_pid" 2>/dev/null; then
        kill -TERM "$quillon_sim_pid" 2>/dev/null || true
        wait "$quillon_sim_pid" 2>/dev/null || true
    fi
    quillon_sim_pid=""
}

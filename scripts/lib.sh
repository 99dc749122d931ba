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
#   quillon_apt_update [APT-OPTION...] apt-get update, tried three times, never
#                                      fatal (the install after it is)
#   quillon_ensure_deb_src PACKAGE=VERSION...
#                                      makes `apt-get source` find each source
#                                      package version: writes Debian 12's
#                                      deb-src entries (main, updates and
#                                      security) when one is not found; fails,
#                                      naming the versions there are, when it
#                                      still is not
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
# Options given are apt-get's (quillon_ensure_deb_src updates one list).
quillon_apt_update() {
    local try
    for try in 1 2 3; do
        quillon_as_root apt-get update -qq "$@" && return 0
        echo "${0##*/}: apt-get update failed (try $try of 3)" >&2
        [ "$try" -lt 3 ] && sleep $((try * 15))
    done
    echo "${0##*/}: going on with the package lists apt has" >&2
}

# apt-get source needs deb-src entries, which Debian 12's images do not
# ship. The security suite is listed as well: Debian's fixes of OpenSSL and
# PostgreSQL arrive there, and the Windows builds take those sources.
quillon_deb_src_file=/etc/apt/sources.list.d/quillon-deb-src.sources

quillon_deb_src_entries() {
    cat <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
}

# Whether apt knows source package $1 in version $2. grep reads to the end:
# with -q it would stop early, and apt-cache's broken pipe would fail the
# pipeline under pipefail.
quillon_has_source() {
    apt-cache showsrc "$1" 2>/dev/null | grep -Fx "Version: $2" >/dev/null
}

quillon_ensure_deb_src() {
    local wanted missing=()
    for wanted in "$@"; do
        quillon_has_source "${wanted%%=*}" "${wanted#*=}" || missing+=("$wanted")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    if ! quillon_deb_src_entries | cmp -s - "$quillon_deb_src_file"; then
        echo "${0##*/}: writing Debian 12's deb-src entries to $quillon_deb_src_file" >&2
        quillon_deb_src_entries | quillon_as_root tee "$quillon_deb_src_file" >/dev/null
    fi
    # Only these entries are updated: a broken index of another list of the
    # same suite (the mirror's i386 packages of bookworm-security, now and
    # then) makes apt keep that suite's old lists whole, the sources among
    # them.
    quillon_apt_update -o Dir::Etc::SourceList="$quillon_deb_src_file" \
        -o Dir::Etc::SourceParts=/dev/null -o APT::Get::List-Cleanup=0
    local failed=0
    for wanted in "${missing[@]}"; do
        quillon_has_source "${wanted%%=*}" "${wanted#*=}" && continue
        # The archive keeps only the newest version of a suite: a pinned
        # version that was replaced must be updated in the script.
        echo "${0##*/}: source package ${wanted%%=*} ${wanted#*=} not found; there are:" \
            "$(apt-cache showsrc "${wanted%%=*}" 2>/dev/null | sed -n 's/^Version: //p' |
                sort -uV | tr '\n' ' ')" >&2
        failed=1
    done
    return $failed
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

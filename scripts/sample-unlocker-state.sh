#!/usr/bin/env bash
# Writes a state file for unlocker-sim (code page 936) with sample groups:
#   1 "1号仓库 东区"   24 records, four of them invalid (a 15-character
#                      barcode, an empty one, authorization codes of 31
#                      and 33 characters)
#   2 "2号仓库 西区"   3,000 records
#   3 "售后维修点"     8 records
# Usage: scripts/sample-unlocker-state.sh FILE
set -euo pipefail
out="$1"

awk 'BEGIN {
    srand(20240506)
    split("KFR-35W/BP2N1 KFR-50W/NhAa3 KFR-72W/BP3N1 KFR-26W/FNhAa KFR-120W/S-590", models, " ")
    hex = "0123456789ABCDEF"
    alnum = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ"
    print "# Quillon sample unlocker (scripts/sample-unlocker-state.sh)"
    print "battery=85"
    print "version=V2.1"
    group(1, "1号仓库 东区", "2024-05-06 09:22:17", 24)
    group(2, "2号仓库 西区", "2024-05-07 08:10:00", 3000)
    group(3, "售后维修点", "2024-05-09 14:30:45", 8)
}
function text(chars, n,    s, i) {
    s = ""
    for (i = 0; i < n; i++)
        s = s substr(chars, int(rand() * length(chars)) + 1, 1)
    return s
}
function group(number, label, created, count,    i, barcode, auth, state, when, method) {
    print "G," number "," label "," created
    for (i = 1; i <= count; i++) {
        barcode = text(alnum, 16)
        auth = (i % 5 == 0) ? "" : text(hex, 32)
        state = (auth != "" && i % 3 == 0) ? "0" : "1"
        # A few records that the program must mark invalid.
        if (number == 1 && i == 4) barcode = text(alnum, 15)
        if (number == 1 && i == 9) auth = text(hex, 31)
        if (number == 1 && i == 13) barcode = ""
        if (number == 1 && i == 17) auth = text(hex, 33)
        # Seven seconds apart from 09:00 of the day after the group was made.
        when = sprintf("2024-05-%02d %02d:%02d:%02d", 6 + number, 9 + int(i * 7 / 3600),
                       int(i * 7 / 60) % 60, (i * 7) % 60)
        method = (i % 3) + 1
        print "L," number "," barcode "," models[(i % 5) + 1] "," state "," auth "," when "," method
    }
}' | iconv -f UTF-8 -t CP936 >"$out"

#!/bin/sh
# One element of a Slurm job array: converts its share of a list of video
# files into a shared output folder with framewright-batch --skip-existing.
#
#   sbatch --array=0-9 framewright-array.sh LIST OUTPUT [framewright-batch options...]
#
# LIST names the input files, one a line; OUTPUT is the shared output
# folder. Element k of an array of n elements converts lines k+1, k+1+n,
# k+1+2n, ... of the list, so the shares stay even whatever the number of
# elements (use a plain range, 0-N or 1-N, without a step). Any further
# arguments go to framewright-batch as they are, for example
#   --profile "MP4 Video (H.264 + AAC)" --jobs auto --json --log-dir /srv/logs
# FRAMEWRIGHT_BATCH names the program when it is not at the path below.
#
# Resubmitting the same array is cheap: a file whose output is already
# there, whole, is passed over (the encoder writes a temporary file and
# renames it only when it is finished), so only what failed or never ran
# is converted again.
#SBATCH --job-name=framewright
#SBATCH --cpus-per-task=2
set -eu

if [ $# -lt 2 ]; then
    echo "usage: sbatch --array=0-N $0 LIST OUTPUT [framewright-batch options...]" >&2
    exit 2
fi
list=$1
output=$2
shift 2
program=${FRAMEWRIGHT_BATCH:-/opt/framewright/framewright-batch}
: "${SLURM_ARRAY_TASK_ID:?submit this script as a job array (sbatch --array=...)}"
element=$((SLURM_ARRAY_TASK_ID - ${SLURM_ARRAY_TASK_MIN:-0}))
elements=${SLURM_ARRAY_TASK_COUNT:-1}

# framewright-batch reads a list of paths from a file whose name ends in
# ".tmp", given first.
share=$(mktemp --suffix=.tmp)
trap 'rm -f "$share"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
awk -v n="$elements" -v k="$element" '(NR - 1) % n == k && NF' "$list" >"$share"
if [ ! -s "$share" ]; then
    echo "element $SLURM_ARRAY_TASK_ID: nothing to convert"
    exit 0
fi

status=0
"$program" --skip-existing --output "$output" "$@" "$share" || status=$?
exit "$status"

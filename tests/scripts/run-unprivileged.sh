#!/bin/sh
# Runs a test program as an ordinary user. The checks of folders that cannot
# be written mean nothing to root, who writes anywhere, and the tests run as
# root in CI; there the program is run again as nobody.
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
exec setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"

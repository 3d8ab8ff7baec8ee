# Sourced by scripts that drive real windows: starts Xvfb on a display nobody
# uses (from FIRST_DISPLAY on) with openbox as its window manager, exports
# DISPLAY, and kills both when the script exits. The caller's EXIT trap, set
# before sourcing, is kept: `x_session_cleanup` is run after it.
#
#   FIRST_DISPLAY=90 source scripts/x-session.sh
display=${FIRST_DISPLAY:-90}
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
    display=$((display + 1))
done
export DISPLAY=":$display"
Xvfb "$DISPLAY" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
x_session_xvfb=$!
x_session_openbox=
x_session_previous_trap=$(trap -p EXIT | sed -e "s/^trap -- '//" -e "s/' EXIT\$//")
trap 'eval "$x_session_previous_trap"; kill $x_session_openbox $x_session_xvfb 2>/dev/null' EXIT
for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X${display}" ] && break
    sleep 0.05
done
openbox --sm-disable >/dev/null 2>&1 &
x_session_openbox=$!
sleep 1
unset QT_QPA_PLATFORM

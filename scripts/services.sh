# The services tests need, private to one run. Sourced by test.sh; also handy by hand:
#   source scripts/services.sh && orv_start_services
# Sets DISPLAY (Xvfb with openbox) and XDG_RUNTIME_DIR/PULSE_SERVER (PulseAudio with the
# null sink "nullsink").

ORV_SERVICE_PIDS=()

orv_start_services() {
  export XDG_RUNTIME_DIR
  XDG_RUNTIME_DIR=$(mktemp -d /tmp/orv-run.XXXXXX)
  chmod 700 "$XDG_RUNTIME_DIR"

  local dfile="$XDG_RUNTIME_DIR/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dfile" >/dev/null 2>&1 &
  ORV_SERVICE_PIDS+=($!)
  for _ in $(seq 100); do [ -s "$dfile" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$dfile")"
  openbox >/dev/null 2>&1 &
  ORV_SERVICE_PIDS+=($!)

  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
    --load="module-null-sink sink_name=nullsink" \
    --load="module-native-protocol-unix" >"$XDG_RUNTIME_DIR/pulse.log" 2>&1 &
  ORV_SERVICE_PIDS+=($!)
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl set-default-sink nullsink >/dev/null 2>&1 || true
  echo "Services: DISPLAY=$DISPLAY XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"
}

orv_stop_services() {
  local pid
  for pid in "${ORV_SERVICE_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${ORV_SERVICE_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  ORV_SERVICE_PIDS=()
  [ -n "${XDG_RUNTIME_DIR:-}" ] && rm -rf "$XDG_RUNTIME_DIR"
}

# Sourced by test.sh: a private CUPS server with a PDF queue "CambialiPDF".
# cups_start exports CUPS_SERVER and CAMBIALI_PDF_DIR for the tests; where
# the server cannot be started it exports CAMBIALI_CUPS_SKIP with the reason.
cups_start() {
  local dir
  dir=$(mktemp -d /tmp/cambiali-cups.XXXXXX)
  export CAMBIALI_CUPS_DIR=$dir
  if ! command -v cupsd >/dev/null || [ ! -x /usr/lib/cups/backend/cups-pdf ]; then
    export CAMBIALI_CUPS_SKIP="cupsd o cups-pdf non installati"
    return 1
  fi
  mkdir -p "$dir"/{spool,cache,log,pdf,run,ppd}
  chmod 1777 "$dir/pdf"
  cat > "$dir/cupsd.conf" <<CONF
Listen $dir/run/cups.sock
ServerRoot $dir
LogLevel warn
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
CONF
  cat > "$dir/cups-files.conf" <<CONF
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/run
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
FileDevice Yes
Sandboxing Relaxed
CONF
  mkdir -p "$dir/cups-pdf"
  cat > "$dir/cups-pdf.conf" <<CONF
Out $dir/pdf
AnonDirName $dir/pdf
UserUMask 0000
Label 0
CONF
  cupsd -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/start" 2>&1 &
  echo $! > "$dir/cupsd.pid"
  export CUPS_SERVER="$dir/run/cups.sock"
  local i
  for i in $(seq 1 50); do
    lpstat -r >/dev/null 2>&1 && break
    sleep 0.2
  done
  if ! lpstat -r >/dev/null 2>&1; then
    export CAMBIALI_CUPS_SKIP="il server CUPS non parte: $(tail -3 "$dir/log/error_log" 2>/dev/null)"
    return 1
  fi
  local ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  [ -f "$ppd" ] || ppd=$(ls /usr/share/ppd/cups-pdf/*.ppd 2>/dev/null | head -1)
  if ! lpadmin -p CambialiPDF -E -v cups-pdf:/ -P "$ppd" >"$dir/log/lpadmin" 2>&1; then
    export CAMBIALI_CUPS_SKIP="coda PDF non creata: $(cat "$dir/log/lpadmin")"
    return 1
  fi
  lpadmin -d CambialiPDF >/dev/null 2>&1 || true
  export CAMBIALI_PDF_DIR="$dir/pdf"
  return 0
}
cups_stop() {
  [ -n "${CAMBIALI_CUPS_DIR:-}" ] && [ -f "$CAMBIALI_CUPS_DIR/cupsd.pid" ] && kill "$(cat "$CAMBIALI_CUPS_DIR/cupsd.pid")" 2>/dev/null || true
}

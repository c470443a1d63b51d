# Sourced by test.sh: a private CUPS server for the tests that print for real.
#
# cups_start starts a cupsd of its own (private configuration, spool, logs,
# backends and socket under a fresh folder in /tmp) with two queues:
#   CambialiPDF   the default queue; every job becomes a PDF file in
#                 $CAMBIALI_PDF_DIR. Through the cups-pdf backend where that
#                 can be set up (cups-pdf reads its settings only from
#                 /etc/cups, so this needs root: a per-run file
#                 cups-pdf-<name>.conf is written there and removed by
#                 cups_stop); otherwise a raw queue on our own file backend.
#   CambialiFile  a raw queue on our own file backend: every job is written
#                 unchanged (Qt sends PDF) as job-<id>.pdf into
#                 $CAMBIALI_FILE_DIR.
#   CambialiRifiuta  like CambialiFile, but refusing every job (cupsreject);
#                 its name in $CAMBIALI_REFUSING_QUEUE.
# It exports CUPS_SERVER (the server's socket, which libcups and Qt follow),
# CAMBIALI_PDF_DIR and CAMBIALI_FILE_DIR. Where the server cannot be started
# it exports CAMBIALI_CUPS_SKIP with the reason and returns 1; the tests then
# skip with that reason.
# cups_stop stops the server and removes what cups_start wrote
# (CAMBIALI_CUPS_KEEP=1 keeps the folder, for a look at the logs;
# CAMBIALI_CUPS_NO_CUPSPDF=1 makes CambialiPDF use our own backend).

cups_start() {
  unset CAMBIALI_CUPS_SKIP CAMBIALI_PDF_DIR CAMBIALI_FILE_DIR CAMBIALI_CUPS_PDFCONF CAMBIALI_REFUSING_QUEUE
  local cupsd=""
  if command -v cupsd >/dev/null 2>&1; then cupsd=$(command -v cupsd)
  elif [ -x /usr/sbin/cupsd ]; then cupsd=/usr/sbin/cupsd; fi
  if [ -z "$cupsd" ] || [ ! -d /usr/lib/cups/filter ]; then
    export CAMBIALI_CUPS_SKIP="cupsd non installato (pacchetto cups)"
    return 1
  fi
  if ! command -v lpadmin >/dev/null 2>&1 || ! command -v lpstat >/dev/null 2>&1; then
    export CAMBIALI_CUPS_SKIP="lpadmin/lpstat non installati (pacchetto cups-client)"
    return 1
  fi
  local dir
  dir=$(mktemp -d /tmp/cambiali-cups.XXXXXX) || {
    export CAMBIALI_CUPS_SKIP="cartella temporanea non creata"
    return 1
  }
  export CAMBIALI_CUPS_DIR=$dir
  # Filters and backends run as the unprivileged user of cupsd: they must
  # reach the spool and the output folders.
  chmod 755 "$dir"
  mkdir -p "$dir"/{spool,cache,log,run,ppd,pdf,file,cups-pdf-spool,bin/backend}
  chmod 1777 "$dir/pdf" "$dir/file" "$dir/cups-pdf-spool"

  # Our own server programs folder: the system's filters and helpers, the
  # system's backends, and a backend of ours that writes each job unchanged
  # into the folder its device URI names (cambiali-file:/FOLDER).
  local sub f
  for sub in cgi-bin daemon driver filter monitor notifier; do
    [ -e "/usr/lib/cups/$sub" ] && ln -s "/usr/lib/cups/$sub" "$dir/bin/$sub"
  done
  for f in /usr/lib/cups/backend/*; do
    ln -s "$f" "$dir/bin/backend/$(basename "$f")"
  done
  cat > "$dir/bin/backend/cambiali-file" <<'BACKEND'
#!/bin/sh
# cambiali-file backend: job-<id>.pdf in the folder named by the URI.
if [ $# -eq 0 ]; then
  echo 'file cambiali-file:/ "Cambiali file" "Cambiali file"'
  exit 0
fi
umask 022
out=${DEVICE_URI#cambiali-file:}
tmp="$out/.job-$1.part"
if [ $# -ge 6 ]; then cat "$6" > "$tmp" || exit 1; else cat > "$tmp" || exit 1; fi
mv "$tmp" "$out/job-$1.pdf"
exit 0
BACKEND
  chmod 755 "$dir/bin/backend/cambiali-file"

  cat > "$dir/cupsd.conf" <<CONF
Listen $dir/run/cups.sock
LogLevel info
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
  cat > "$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/run
TempDir $dir/spool
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
ServerBin $dir/bin
DataDir /usr/share/cups
FileDevice Yes
Sandboxing Relaxed
CONF
  # Raw queues take any document as it is.
  printf 'application/octet-stream\n' > "$dir/raw.types"
  printf 'application/octet-stream\tapplication/vnd.cups-raw\t0\t-\n' > "$dir/raw.convs"

  "$cupsd" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" </dev/null >"$dir/log/start" 2>&1 &
  echo $! > "$dir/cupsd.pid"
  export CUPS_SERVER="$dir/run/cups.sock"
  local i up=0
  for i in $(seq 1 100); do
    if lpstat -r 2>/dev/null | grep -q "is running"; then up=1; break; fi
    kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || break
    sleep 0.1
  done
  if [ $up -ne 1 ]; then
    export CAMBIALI_CUPS_SKIP="il server CUPS non parte: $(tail -3 "$dir/log/start" 2>/dev/null) $(tail -3 "$dir/log/error_log" 2>/dev/null)"
    cups_stop
    return 1
  fi

  # The default queue: cups-pdf where its per-run settings can be written.
  local inst ppd="" p made=0
  inst=$(basename "$dir" | tr -c 'A-Za-z0-9\n' '_')
  for p in /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd; do
    [ -f "$p" ] && { ppd=$p; break; }
  done
  if [ -z "${CAMBIALI_CUPS_NO_CUPSPDF:-}" ] && [ -x /usr/lib/cups/backend/cups-pdf ] && [ -n "$ppd" ] && [ "$(id -u)" -eq 0 ] && [ -w /etc/cups ]; then
    cat > "/etc/cups/cups-pdf-$inst.conf" <<CONF
Out $dir/pdf
AnonDirName $dir/pdf
Spool $dir/cups-pdf-spool
Log $dir/log
UserUMask 0022
AnonUMask 0022
Label 0
CONF
    export CAMBIALI_CUPS_PDFCONF="/etc/cups/cups-pdf-$inst.conf"
    # pdftops-renderer=pdftops: poppler's PostScript keeps the fonts as
    # fonts (ghostscript's would turn them into low-resolution shapes).
    lpadmin -p CambialiPDF -E -v "cups-pdf:/$inst" -P "$ppd" -o pdftops-renderer-default=pdftops \
      >"$dir/log/lpadmin" 2>&1 && made=1
  fi
  if [ $made -ne 1 ] && ! lpadmin -p CambialiPDF -E -v "cambiali-file:$dir/pdf" -m raw >>"$dir/log/lpadmin" 2>&1; then
    export CAMBIALI_CUPS_SKIP="coda PDF non creata: $(tail -3 "$dir/log/lpadmin")"
    cups_stop
    return 1
  fi
  if ! lpadmin -p CambialiFile -E -v "cambiali-file:$dir/file" -m raw >>"$dir/log/lpadmin" 2>&1; then
    export CAMBIALI_CUPS_SKIP="coda su file non creata: $(tail -3 "$dir/log/lpadmin")"
    cups_stop
    return 1
  fi
  # A queue that refuses every job (cupsreject), for the tests of a refused print.
  if lpadmin -p CambialiRifiuta -E -v "cambiali-file:$dir/file" -m raw >>"$dir/log/lpadmin" 2>&1 \
     && cupsreject -r "prove di stampa rifiutata" CambialiRifiuta >>"$dir/log/lpadmin" 2>&1; then
    export CAMBIALI_REFUSING_QUEUE=CambialiRifiuta
  fi
  lpadmin -d CambialiPDF >>"$dir/log/lpadmin" 2>&1 || true
  export CAMBIALI_PDF_DIR="$dir/pdf"
  export CAMBIALI_FILE_DIR="$dir/file"
  return 0
}

cups_stop() {
  local dir=${CAMBIALI_CUPS_DIR:-}
  if [ -n "$dir" ] && [ -f "$dir/cupsd.pid" ]; then
    local pid i
    pid=$(cat "$dir/cupsd.pid")
    if kill "$pid" 2>/dev/null; then
      for i in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    wait "$pid" 2>/dev/null || true
  fi
  if [ -n "${CAMBIALI_CUPS_PDFCONF:-}" ]; then
    rm -f "$CAMBIALI_CUPS_PDFCONF"
    unset CAMBIALI_CUPS_PDFCONF
  fi
  if [ -n "$dir" ] && [ -z "${CAMBIALI_CUPS_KEEP:-}" ]; then
    rm -rf "$dir"
  fi
  unset CAMBIALI_CUPS_DIR
  return 0
}

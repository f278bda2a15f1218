# Sourced by the road: the screen-read payment. A cashier program of the test's
# own (snaphost_standin, not one of the suite) shows an amount and a serial
# number where the demo's snapreader.xml marks them; the key of those settings,
# pressed on the X server, has the main window read both regions and open the
# bank-card dialog (网络pos支付) with what it read; closed, the main window stays.
"$bin/snaphost_standin" "$run/standin.txt" >"$run/standin.log" 2>&1 &
standin=$!
pids+=("$standin")
for _ in $(seq 100); do [ -s "$run/standin.txt" ] && break; sleep 0.1; done
[ -s "$run/standin.txt" ] || fail "snaphost_standin did not start"
drive wait=snaphost key=2/0x77 wait=网络pos支付 check=60_card_dialog post=0x10 gone
# Every day's log: a run past midnight writes these lines to the next day's.
read_lines=$(cat "$prog"/log/PClog*.log | iconv -f GBK -t UTF-8)
grep -q '第三方软件金额数量:.*1234\.50' <<<"$read_lines" ||
  fail "the dialog's amount: $(grep '第三方软件' <<<"$read_lines" | tail -n2)"
grep -q '第三方流水号,外部订单号为:.*20261227000001' <<<"$read_lines" ||
  fail "the dialog's serial number: $(grep '第三方' <<<"$read_lines" | tail -n2)"
drive wait=snaphost post=0x10 gone
wait "$standin" 2>/dev/null || true
drive wait=shopdesk check=60_main_window_after

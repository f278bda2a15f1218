# Sourced by the road: the counter cashier's sale by bank card. The goods are
# found by name and by a code typed as a scanner types it, a quantity is typed
# into its cell, and 收款 runs the payment form (checkoutslip.so) over the
# payment core (txncore.so, padlink.so) to the terminal simulator, which takes
# the PIN; the shopping ticket goes to the printer file.

# Waits until the file holds the text (GBK files are read as GBK).
sale_wait_for() {
  local file=$1 text=$2 seconds=$3
  for _ in $(seq $((seconds * 5))); do
    iconv -f GBK -t UTF-8 -c "$file" 2>/dev/null | grep -q -F -- "$text" && return 0
    sleep 0.2
  done
  fail "no \"$text\" in $file after $seconds s"
}

drive wait=shopdesk post=0x821/2 'wait=岚帆台 - 柜台收银' check=40_counter \
  press=34503 type=测试商品2 pause=800 screen=40_search_name key=0/0x0D pause=500 check=40_one_line \
  press=34503 type=SIM00003 pause=800 screen=40_search_code key=0/0x0D pause=800 check=40_two_lines \
  press2=25475@407,36 type=3 key=0/0x0D pause=500 check=40_quantity \
  press=25481 pause=1500 wait= check=40_pay_form
sale_daily=$(ls "$prog"/log/PClog*.log | tail -n1)
sale_started() { iconv -f GBK -t UTF-8 -c "$sale_daily" | grep -c '付款线程启动' || true; }
sale_before=$(sale_started)
drive wait= press=2003/2069/1
# A merchant who has not signed the bank-card agreement signs it first (the
# state is kept once signed, so an earlier step may have signed it).
for _ in $(seq 100); do
  if xdotool search --onlyvisible --name '^岚帆台网络收银机网签协议$' >/dev/null 2>&1; then
    drive 'wait=岚帆台网络收银机网签协议' pause=1500 check=40_agreement press=5048 gone
    break
  fi
  [ "$(sale_started)" -gt "$sale_before" ] && break
  sleep 0.2
done
# The terminal prints the voucher once the sale is paid.
sale_wait_for "$run/terminal.log" "frame 1019" 60
sale_wait_for "$sale_daily" "付款交易成功" 10
# The page shows the paid state (its order number line is made then).
sale_wait_for "$sale_daily" "动态创建订单号static" 10
sale_order=$(iconv -f GBK -t UTF-8 -c "$sale_daily" | grep -o '1001生成订单成功,订单号为:[0-9A-Za-z]*' | tail -n1 | cut -d: -f2)
[ -n "$sale_order" ] || fail "no order number in the daily log"
drive wait= pause=500 check=40_paid press=2003/2069/2013
sale_wait_for "$SUITE_PRINTER" "单号：$sale_order" 20
sale_wait_for "$SUITE_PRINTER" "9.00" 1
drive wait= press=2003/2069/2 gone 'wait=岚帆台 - 柜台收银' pause=500 check=40_counter_after post=0x10 gone

# The order ledger in the main window (module 5): the sale among the day's orders, paid.
drive wait=shopdesk post=0x821/5 pause=3000 wait=shopdesk check=40_order_ledger
# Its view button (查看) on the first line: the order detail viewer.
drive wait=shopdesk press=@113,233 'wait=岚帆台 - 全能电子交易管理' pause=1000 check=40_order_detail \
  press=@150,20 pause=800 check=40_order_goods
# Its goods page reprints the voucher at the terminal (重打印), told in a box
# answered with Enter; 确定 closes the viewer and 返回 the ledger.
sale_prints=$(grep -c "frame 1019" "$run/terminal.log")
drive 'wait=岚帆台 - 全能电子交易管理' press=@476,350 answer=岚帆台温馨提示=Return
[ "$(grep -c "frame 1019" "$run/terminal.log")" -gt "$sale_prints" ] || fail "the reprint printed nothing at the terminal"
drive 'wait=岚帆台 - 全能电子交易管理' pause=500 check=40_order_reprinted press=@277,350 gone
drive wait=shopdesk press=@826,175 pause=1000 check=40_main_window_after_sale

# The terminal's record, in order: the working keys, the card, the PIN block,
# the MAC, the voucher printed; the reprint prints it again.
sale_frames=$(grep -o '^frame [0-9]*' "$run/terminal.log" | cut -d' ' -f2 | tr '\n' ' ')
sale_want=(1003 1005 1007 1009 1019 1019)
sale_i=0
for sale_f in $sale_frames; do
  if [ $sale_i -lt ${#sale_want[@]} ] && [ "$sale_f" = "${sale_want[$sale_i]}" ]; then sale_i=$((sale_i + 1)); fi
done
[ $sale_i -eq ${#sale_want[@]} ] || fail "the terminal's record: $sale_frames (expected ${sale_want[*]} in this order)"
# The front end's: the order, the card sign-in and sale, the ledger's
# download, the reprint's voucher data and its print state.
expect_exchanges 1001 3000 3001 1003 1002 3001

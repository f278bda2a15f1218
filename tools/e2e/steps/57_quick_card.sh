# Sourced by the road: the quick cashier's bank-card sale on a pass-through
# terminal. The merchant plugs one in (a terminal that runs the sale itself:
# the core's pass-through commands 9003, each packet of the terminal relayed
# to the front end as 4001). The payment store keeps the terminal type the
# core read at its last connection (the PIN pad's "Z0"), so it is set as the
# pass-through terminal leaves it ("Z1"). 银行卡收银 opens the bank-card
# dialog, 立即付款 takes the pass-through road: an offline order number,
# POSP_Sale through the real txncore.so and padlink.so; paid, the shopping
# ticket printed, 退出 back to the cashier, closed then. Uses sale_wait_for
# of step 40.
card_path="$run/terminal57"
"$bin/terminal_sim" --combined --pass-through-run --key-material 12345678 --path-file "$card_path" \
  >"$run/terminal57.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$card_path" ] && break; sleep 0.1; done
[ -s "$card_path" ] || fail "the pass-through terminal_sim did not start"
ln -sfn "$(cat "$card_path")" "$run/com1"
sqlcipher -cmd ".timeout 5000" "$prog/brisko.sqlite" \
  "DELETE FROM Ter_information WHERE Param_name='ApFte_2_8';
   INSERT INTO Ter_information(Param_name,Param_type,Param_val) VALUES('ApFte_2_8','N','Z1');" ||
  fail "the payment store did not take the terminal type"

card_daily=$(ls "$prog"/log/PClog*.log | tail -n1)
card_paid() { iconv -f GBK -t UTF-8 -c "$card_daily" | grep -c '快速收银界面银行卡付款.*刷卡付款交易成功' || true; }
card_before=$(card_paid)
drive wait=shopdesk post=0x821/1 'wait=岚帆台 - 快速收银' text=1140=23.40 click=34817 pause=300 click=1142 \
  wait=网络pos支付 pause=500 check=57_card_dialog click=1
for _ in $(seq 300); do [ "$(card_paid)" -gt "$card_before" ] && break; sleep 0.2; done
[ "$(card_paid)" -gt "$card_before" ] || fail "the pass-through sale was not paid: $(tail -n 5 "$run/terminal57.log")"
card_order=$(iconv -f GBK -t UTF-8 -c "$card_daily" | grep -o '脱机订单生成成功,订单号[^0-9A-Za-z]*[0-9A-Za-z]*' |
  tail -n1 | grep -o '[0-9A-Za-z]*$')
[ -n "$card_order" ] || fail "no offline order number in the daily log"
drive wait=网络pos支付 pause=1000 check=57_card_paid click=2013
sale_wait_for "$SUITE_PRINTER" "单号：$card_order" 20
sale_wait_for "$SUITE_PRINTER" "23.40" 1
drive wait=网络pos支付 click=2 gone 'wait=岚帆台 - 快速收银' pause=500 check=57_quick_cashier_after post=0x10 gone

# The pass-through terminal's record, in order: its identity, the card, the
# run's two commands around the relay.
card_frames=$(grep -o '^frame [0-9]*' "$run/terminal57.log" | cut -d' ' -f2 | tr '\n' ' ')
card_want=(1001 9005 9003 9003)
card_i=0
for card_f in $card_frames; do
  if [ $card_i -lt ${#card_want[@]} ] && [ "$card_f" = "${card_want[$card_i]}" ]; then card_i=$((card_i + 1)); fi
done
[ $card_i -eq ${#card_want[@]} ] || fail "the pass-through terminal's record: $card_frames (expected ${card_want[*]} in this order)"
expect_exchanges 4001 3001

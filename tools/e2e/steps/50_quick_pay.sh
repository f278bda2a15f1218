# Sourced by the road: the quick cashier takes an amount (继续收银 puts it on
# a row) and is paid in cash: 20.00 received, the change shown with 交易成功
# and the order's number (1001 the order, 1004 the cash record); 退出 back to
# the cashier, closed then.
drive wait=shopdesk post=0x821/1 'wait=岚帆台 - 快速收银' text=1140=12.50 click=34817 pause=300 click=1100 \
      wait=现金支付 check=50_cash_pay text=34510=20.00 click=1 pause=1500 check=50_cash_paid click=2 gone
drive 'wait=岚帆台 - 快速收银' check=50_quick_cashier_after post=0x10 gone
expect_exchanges 1001 1004

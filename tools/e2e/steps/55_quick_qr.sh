# Sourced by the road: the quick cashier takes an amount and is paid by WeChat
# with the customer's code (微信刷卡): the page (checkoutslip) asks for the
# agreement state, the merchant accepts the agreement (no step before
# this one has), the order is made,
# the code is typed as a scanner types it and bankgate.so charges it at the
# wallet host (the front end's ledger); 交易成功 shown, 退出 back to the
# cashier, closed then.
drive wait=shopdesk post=0x821/1 'wait=岚帆台 - 快速收银' text=1140=12.50 click=34817 pause=300 click=5043 \
      wait=微信收银 check=55_wechat click=0/2137/2031 wait=微信支付使用协议 pause=500 check=55_agreement click=5040 gone
drive wait=微信收银 pause=1000 check=55_code press=0/2137/2032 type=134567890123456789 pause=2500 \
      check=55_wechat_paid click=0/2137/2013 gone
drive 'wait=岚帆台 - 快速收银' check=55_quick_cashier_after post=0x10 gone
expect_exchanges 8014 8013 1001 wx001

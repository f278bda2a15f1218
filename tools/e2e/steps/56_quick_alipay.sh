# Sourced by the road: the quick cashier takes an amount and is paid by Alipay
# with the customer's code (支付宝付款): the page asks for the Alipay
# agreement's state (its own, apart from WeChat's), the merchant accepts it,
# the order is made, the code is typed as a scanner types it and bankgate.so
# charges it at the wallet host (AL001); 交易成功 shown, 退出 back to the
# cashier, closed then.
drive wait=shopdesk post=0x821/1 'wait=岚帆台 - 快速收银' text=1140=8.80 click=34817 pause=300 click=5044 \
      wait=支付宝收银 check=56_alipay click=0/5067/2031 wait=支付宝支付使用协议 pause=500 check=56_agreement click=5040 gone
drive wait=支付宝收银 pause=1000 check=56_code press=0/5067/2032 type=284567890123456789 pause=2500 \
      check=56_alipay_paid click=0/5067/2013 gone
drive 'wait=岚帆台 - 快速收银' check=56_quick_cashier_after post=0x10 gone
expect_exchanges 8014 8013 1001 AL001

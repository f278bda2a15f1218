# Sourced by the road: every button the demo account's rights show on the main
# window, each opening its window and closing it again (points are the main
# window's: navigation buttons at y 110, the panel's first row at y 237), the
# ledgers, the payouts, the all-functions page and the title menus.
# The home page's and the notice board's 快速收银.
drive wait=shopdesk mouse=289,277 'wait=岚帆台 - 快速收银' post=0x10 gone
drive wait=shopdesk mouse=751,211 'wait=岚帆台 - 快速收银' post=0x10 gone
# 收银前台: its page stays through the cashiers its tiles open; the two query menus.
drive wait=shopdesk mouse=133,110 check=30_front_page
drive wait=shopdesk mouse=82,237 'wait=岚帆台 - 柜台收银' post=0x10 gone
drive wait=shopdesk mouse=220,237 'wait=岚帆台 - 快速收银' post=0x10 gone
drive wait=shopdesk check=30_front_page_again mouse=357,237 pause=500 screen=30_card_query_menu key=0/0x1b
drive wait=shopdesk mouse=494,237 pause=500 screen=30_cash_query_menu key=0/0x1b
# 收银后台: its page, the cashier report dialog, the order ledger and its <<返回.
drive wait=shopdesk mouse=213,110 check=30_back_page
drive wait=shopdesk mouse=82,237 wait=收银报表下载 check=30_cashier_report post=0x10 gone
drive wait=shopdesk mouse=220,237 pause=1500 check=30_order_ledger mouse=833,175 pause=500 check=30_back_page_again
# The procurement ledger and the payouts, by their module codes (the demo
# account's rights hold no button for them): downloaded, shown, taken back.
drive wait=shopdesk post=0x821/8 pause=1500 wait=shopdesk check=30_procurement_ledger post=0x821/9 pause=500
drive wait=shopdesk post=0x821/4 'wait=岚帆台 - 全能电子交易管理' check=30_payouts post=0x10 gone
# The all-functions page (全站导航) and the title menus 设 and 服.
drive wait=shopdesk command=1081 wait=全站导航 check=30_all_functions click=1075 gone
drive wait=shopdesk command=1073 pause=500 screen=30_system_menu key=0/0x1b
drive wait=shopdesk command=1076 pause=500 screen=30_service_menu key=0/0x1b check=30_main_window
# The tiles' reports, the order ledger's download, the procurement download,
# the payouts' payee list, the all-functions page's report.
expect_exchanges 1009 1003 C0004 7002 1009

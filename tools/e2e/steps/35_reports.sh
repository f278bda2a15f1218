# Sourced by the road: the report dialogs the demo account's home panel holds a
# tile for (its rights give only 收银报表, the 收银后台 page's first tile at
# 82,237 of the main window), opened by a click, a choice of its own taken by
# the mouse, closed by its own 取消; the main window as it was.
drive wait=shopdesk mouse=213,110 check=35_back_page
drive wait=shopdesk mouse=82,237 wait=收银报表下载 check=35_cashier_report \
  press=1258 check=35_cashier_report_cash press=2 gone
drive wait=shopdesk check=35_main_window
# The tile's report of the user's action.
expect_exchanges 1009

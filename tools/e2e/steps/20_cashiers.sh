# Sourced by the road: the cashiers the demo account's navigation opens (WM_HOST_OPENMODULE 0x821
# with the module's code, as the navigation buttons send it): each hides the
# main window, shows itself and, closed, brings the main window back. The
# quick cashier first: it reads the shipped ShortcutRemark.dat, which only the
# counter cashier would otherwise have written.
drive wait=shopdesk post=0x821/1 'wait=岚帆台 - 快速收银' check=12_quick_cashier post=0x10 gone
drive wait=shopdesk post=0x821/2 'wait=岚帆台 - 柜台收银' check=13_counter_cashier post=0x10 gone
drive wait=shopdesk post=0x821/3 'wait=岚帆台 - 摊易收收银' check=14_exhibition_cashier post=0x10 gone
drive wait=shopdesk check=15_main_window_again

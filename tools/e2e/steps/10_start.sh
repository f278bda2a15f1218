# Sourced by the road: the start window's tabs (the help tab's web view starts
# its engine at the tab's first showing: its picture waits for the page), the
# sign-in, which on this
# unbound workstation opens the binding dialog over the start window (the web
# ID asked for by the user name, 1010, its box answered; the cashier number
# typed, the agreement ticked, 确定: 8000 and the sign-in's follow-ups), the
# introduction to its end, the main window (the new account's guide follows
# only a sign-in whose answer names a pre-generated merchant; a binding has none).
drive wait=shopdesk check=01_start_login click=1007 check=02_start_download click=1006 check=03_start_info \
      click=1008 pause=2000 check=04_start_help click=1009 check=05_start_login_again
drive wait=shopdesk text=141/1033=demo text=141/1034=123456 check=06_login_typed click=141/1 popup check=15_binding \
      click=1044 answer=岚帆台温馨提示=Return text=1049=66660001 mouse=26,282 check=15_binding_filled click=1 gone
drive wait= check=07_introduction_1 click=1089 pause=800 check=08_introduction_2 click=1089 pause=800 \
      check=09_introduction_3 click=1089 gone
drive wait=shopdesk check=11_main_window
# (The sign-in's action report, 1009, goes out on a worker of its own: it may
# come before or after 1013 and the notice program's queries.)
expect_exchanges 1010 8000 7019 3003 7026 1013 7024 7021

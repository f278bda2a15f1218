# Sourced by the road: the start window's tabs, the sign-in, the introduction
# to its end, the guide of a new account, the main window.
drive wait=shopdesk check=01_start_login click=1007 check=02_start_download click=1006 check=03_start_info \
      click=1008 check=04_start_help click=1009 check=05_start_login_again
drive wait=shopdesk text=141/1033=demo text=141/1034=123456 check=06_login_typed click=141/1 gone
drive wait= check=07_introduction_1 click=1089 pause=800 check=08_introduction_2 click=1089 pause=800 \
      check=09_introduction_3 click=1089 gone
drive wait= check=10_guide click=1111 gone
drive wait=shopdesk check=11_main_window
expect_exchanges 8011 7019 3003 7026 1013 1009 7024 7021

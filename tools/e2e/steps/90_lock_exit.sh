# Sourced by the road, its last step: the lock screen over the main window (锁屏 1082), unlocked with the password.
drive wait=shopdesk click=1082 pause=500 check=16_locked text=0/1096=123456 click=0/1 pause=1000 check=17_unlocked

# Exit as from the tray menu's 退出系统, confirmed in its box: nothing of the suite is left.
drive wait=shopdesk command=1238 answer=岚帆台温馨提示=Return ended
for _ in $(seq 50); do [ -z "$(suite_processes)" ] && break; sleep 0.2; done
[ -z "$(suite_processes)" ] || fail "processes left: $(suite_processes | xargs -r ps -o pid=,comm= -p)"
expect_exchanges 8011

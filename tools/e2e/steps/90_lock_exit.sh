# Sourced by the road, its last step: the lock screen over the main window (锁屏 1082), unlocked with the password.
drive wait=shopdesk click=1082 pause=500 check=16_locked text=0/1096=123456 click=0/1 pause=1000 check=17_unlocked

# Exit through the tray menu: the icon, docked in the display's notification
# area (tray_host), clicked with the right button; 退出系统, the menu's last
# item, chosen with the mouse and confirmed in its box: nothing of the suite is left.
exit_icon=$(grep -o 'docked [^ ]* at [0-9]*,[0-9]*' "$run/tray.log" | head -n1 | cut -d' ' -f4)
[ -n "$exit_icon" ] || fail "the tray icon was not docked: $(cat "$run/tray.log")"
exit_shown() { xdotool search --onlyvisible --pid "$app" 2>/dev/null | sort; }
exit_before=$(exit_shown)
xdotool mousemove "${exit_icon%,*}" "${exit_icon#*,}" sleep 0.2 click 3
exit_menu=
for _ in $(seq 50); do
  exit_menu=$(comm -13 <(echo "$exit_before") <(exit_shown) | head -n1)
  [ -n "$exit_menu" ] && break
  sleep 0.2
done
[ -n "$exit_menu" ] || fail "no tray menu on the display"
sleep 0.5
drive screen=90_tray_menu
exit_geometry=$(xdotool getwindowgeometry --shell "$exit_menu")
exit_x=$(sed -n 's/^X=//p' <<<"$exit_geometry") exit_y=$(sed -n 's/^Y=//p' <<<"$exit_geometry")
exit_w=$(sed -n 's/^WIDTH=//p' <<<"$exit_geometry") exit_h=$(sed -n 's/^HEIGHT=//p' <<<"$exit_geometry")
xdotool mousemove $((exit_x + exit_w / 2)) $((exit_y + exit_h - 12)) sleep 0.3 click 1
drive answer=岚帆台温馨提示=Return ended
for _ in $(seq 50); do [ -z "$(suite_processes)" ] && break; sleep 0.2; done
[ -z "$(suite_processes)" ] || fail "processes left: $(suite_processes | xargs -r ps -o pid=,comm= -p)"
expect_exchanges 8011

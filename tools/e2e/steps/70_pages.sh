# Sourced by the road: the online-service panel of the main window (在线客服 32792,
# beside its button) with the provider's call-centre page from the portal
# simulator, on the engine: its script puts in the page a picture of the host;
# the panel on the display against its rendering, then hidden again.
printf '%s' '<html><head><meta http-equiv="Content-Type" content="text/html; charset=GBK">' \
  '<style>body{margin:4px;font:12px sans-serif}h4{color:#0662a0;margin:4px 0}</style></head><body>' \
  '<h4>在线客服</h4><p>客服一</p><p>客服二</p><p>工作时间<br>9:00-18:00</p><p id="s"></p>' \
  '<script>var i = new Image(); i.src = "kf.png"; document.getElementById("s").appendChild(i);</script>' \
  '</body></html>' | iconv -f UTF-8 -t GBK >"$run/callcenter_kf.jsp"
"$bin/portal_sim" --page public/callcenter_kf.jsp="$run/callcenter_kf.jsp" \
  --page public/kf.png="$prog/image/userinfo2.png" >"$run/portal.log" 2>&1 &
pids+=($!)
portal=$(port_of "$run/portal.log")
# The panel reads its page's host from config.xml each time it is shown.
sed -i "s#</Info>#<CallCenterHost>http://127.0.0.1:$portal/</CallCenterHost></Info>#" "$prog/config.xml"
drive wait=shopdesk command=32792 wait=在线客服
for _ in $(seq 100); do grep -q 'GET /public/kf.png' "$run/portal.log" && break; sleep 0.1; done
grep -q 'GET /public/kf.png' "$run/portal.log" || fail "the call-centre page's script fetched no picture: $(cat "$run/portal.log")"
drive wait=在线客服 pause=500 check=70_online_service
drive wait=shopdesk command=32792 pause=300

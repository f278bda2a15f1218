// The cashier control in a page: in the user's own browser through briskohost
// on this machine (a WebSocket to the port this script came from), or in the
// program's own web view through its Qt WebChannel object "brisko".
// TellixControl.create(element, {caption, webctl}) gives a control whose
// dispatch entries are methods returning promises:
//   const c = await TellixControl.create(div, {caption: order});
//   await c.dotrade(204); const msg = await c.getdebugmsg();
// Properties: await c.get("Caption"), await c.put("Caption", text).
// The control's picture is drawn into a canvas in the element; when the
// control sends the page on, the browser follows (location.assign; the
// program's view is sent on by the program).
(function (global) {
  "use strict";
  var WIDTH = 325, HEIGHT = 180;
  var script = document.currentScript;

  function bridgeUrl(options) {
    if (options.url) return options.url;
    var port = options.port;
    if (!port && script && script.src) {
      var a = document.createElement("a");
      a.href = script.src;
      if (a.hostname === "127.0.0.1") port = a.port;
    }
    return "ws://127.0.0.1:" + (port || 17099) + "/";
  }

  function bytes(base64) {
    var text = global.atob(base64), out = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) out[i] = text.charCodeAt(i);
    return out.buffer;
  }

  // The same messages over either road: send(text), close(), and the
  // handlers onopen, onmessage({data}), onerror, onclose.
  function open(options) {
    if (global.qt && global.qt.webChannelTransport && global.QWebChannel) {
      var t = {}, host = null;
      new global.QWebChannel(global.qt.webChannelTransport, function (channel) {
        host = channel.objects.brisko;
        if (!host) return t.onerror && t.onerror();
        host.received.connect(function (text) { t.onmessage({data: text}); });
        host.receivedBytes.connect(function (b) { t.onmessage({data: bytes(b)}); });
        host.closed.connect(function () { t.onclose(); });
        t.onopen();
      });
      t.send = function (text) { if (host) host.send(text); };
      return t;
    }
    var socket = new WebSocket(bridgeUrl(options));
    socket.binaryType = "arraybuffer";
    return socket;
  }

  function create(element, options) {
    options = options || {};
    var canvas = document.createElement("canvas");
    canvas.width = WIDTH;
    canvas.height = HEIGHT;
    element.appendChild(canvas);
    var ctx = canvas.getContext("2d");
    var socket = open(options);
    var seq = 0, waiting = {}, control = {};

    function call(target, kind, args) {
      return new Promise(function (resolve, reject) {
        var id = ++seq;
        waiting[id] = {resolve: resolve, reject: reject};
        var m = {op: "call", seq: id, kind: kind, args: Array.prototype.map.call(args, String)};
        if (target.dispid !== undefined) m.dispid = target.dispid; else m.name = target.name;
        socket.send(JSON.stringify(m));
      });
    }
    control.get = function (name) { return call({name: name}, "get", []); };
    control.put = function (name, value) { return call({name: name}, "put", [value]); };
    control.invoke = function (dispid) { return call({dispid: dispid}, "method", Array.prototype.slice.call(arguments, 1)); };
    control.close = function () { socket.send(JSON.stringify({op: "close"})); };

    return new Promise(function (resolve, reject) {
      socket.onopen = function () {
        var m = {op: "create", clsid: options.clsid || "TELLIX.tellixCtrl.1"};
        if (options.caption !== undefined) m.caption = String(options.caption);
        if (options.webctl !== undefined) m.webctl = String(options.webctl);
        socket.send(JSON.stringify(m));
      };
      socket.onerror = function () { reject(new Error("briskohost is not reachable")); };
      socket.onclose = function () {
        Object.keys(waiting).forEach(function (k) { waiting[k].reject(new Error("closed")); });
        waiting = {};
        reject(new Error("closed"));
      };
      socket.onmessage = function (event) {
        if (event.data instanceof ArrayBuffer) {
          ctx.putImageData(new ImageData(new Uint8ClampedArray(event.data), WIDTH, HEIGHT), 0, 0);
          return;
        }
        var m = JSON.parse(event.data);
        if (m.op === "navigate") {
          global.location.assign(m.url);
        } else if (m.op === "created") {
          if (m.hr !== 0) return reject(new Error(m.error || "not created"));
          (m.dispatch || []).forEach(function (d) {
            if (d.kind === "method")
              control[d.name] = function () { return call({name: d.name}, "method", arguments); };
          });
          resolve(control);
        } else if (m.op === "result" && waiting[m.seq]) {
          var w = waiting[m.seq];
          delete waiting[m.seq];
          if (m.hr === 0) w.resolve(m.value); else w.reject(new Error("call failed: " + m.hr));
        }
      };
    });

  }

  global.TellixControl = {create: create};
})(window);

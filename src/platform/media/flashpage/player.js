// Hosts one movie in the emulator and talks to the program over the web channel.
"use strict";
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {
  publicPath: "/ruffle/",
  autoplay: "on",
  unmuteOverlay: "hidden",
  splashScreen: false,
  letterbox: "off",
  polyfills: false,
  showSwfDownload: false,
  allowScriptAccess: true,
  logLevel: "error",
};

let host = null;
let player = null;

function mipoLoad(options) {
  const stage = document.getElementById("stage");
  if (player) { player.remove(); player = null; }
  if (!window.RufflePlayer.newest) {
    stage.textContent = "找不到 Flash 播放组件，请重新运行安装脚本。";
    stage.style.color = "#ddd";
    if (host) host.failed("the Flash player emulator is missing");
    return;
  }
  player = window.RufflePlayer.newest().createPlayer();
  player.onFSCommand = function (command, args) {
    if (host) host.fsCommand(String(command), String(args === undefined ? "" : args));
    return true;
  };
  const loaded = player;
  player.addEventListener("loadeddata", function () {
    // Two animation frames later the first picture is on the screen.
    requestAnimationFrame(function () {
      requestAnimationFrame(function () { if (host && loaded === player) host.loaded(); });
    });
  });
  stage.appendChild(player);
  const config = {
    url: options.url,
    parameters: options.parameters,
    menu: options.menu,
    allowScriptAccess: true,
  };
  if (options.backgroundColor) config.backgroundColor = options.backgroundColor;
  const api = player.ruffle ? player.ruffle() : player;
  api.load(config).catch(function (e) { if (host) host.failed(String(e)); });
}

function mipoCall(name, args) {
  try {
    if (player && typeof player[name] === "function") player[name].apply(player, args);
  } catch (e) {
    // A movie without that callback simply fails the call.
  }
}

// A spare page starts the emulator with an empty movie (header and End tag
// only), so its code is loaded and compiled before a game arrives.
function mipoWarm() {
  const blank = new Uint8Array([0x46, 0x57, 0x53, 0x0a, 0x0f, 0, 0, 0, 0x00, 0x00, 0x0c, 0x01, 0x00, 0x00, 0x00]);
  const warm = window.RufflePlayer.newest().createPlayer();
  warm.style.width = "1px";
  warm.style.height = "1px";
  document.body.appendChild(warm);
  const api = warm.ruffle ? warm.ruffle() : warm;
  api.load({ data: blank, autoplay: "off" })
    .catch(function () {})
    .then(function () { warm.remove(); });
}

new QWebChannel(qt.webChannelTransport, function (channel) {
  host = channel.objects.host;
  host.ready();
  if (location.hash === "#warm" && !player) mipoWarm();
});

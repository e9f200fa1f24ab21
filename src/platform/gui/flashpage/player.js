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

new QWebChannel(qt.webChannelTransport, function (channel) {
  host = channel.objects.host;
  host.ready();
});

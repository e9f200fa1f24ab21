// Hosts one movie in the emulator and talks to the program over the web channel.
"use strict";
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {
  publicPath: "/ruffle/",
  autoplay: "on",
  unmuteOverlay: "hidden",
  splashScreen: false,
  letterbox: "off",
  // Its menu names the emulator and leads to its web site: a right click
  // opens none (the view shows no menu of the web engine's either).
  contextMenu: "off",
  polyfills: false,
  showSwfDownload: false,
  allowScriptAccess: true,
  logLevel: "error",
};

let host = null;
let player = null;

// The emulator's own panels (its error pages, with links to outside sites
// and script stack traces, and its other dialogs) never show; an error page
// appearing means the movie failed, which the program says in its own words.
const hiddenPanels =
  "#panic, #message-overlay, #panic-details-modal, #hardware-acceleration-modal, #clipboard-modal, #video-modal" +
  " { display: none !important; }";

function fail(which, reason) {
  if (which !== player) return;
  player.remove();
  player = null;
  if (host) host.failed(reason);
}

function guard(which) {
  const root = which.shadowRoot;
  if (!root) return;
  const style = document.createElement("style");
  style.textContent = hiddenPanels;
  root.appendChild(style);
  const observer = new MutationObserver(function () {
    const panel = root.querySelector("#panic, #message-overlay");
    if (!panel) return;
    observer.disconnect();
    fail(which, "the emulator gave up: " + panel.textContent.replace(/\s+/g, " ").trim().slice(0, 300));
  });
  observer.observe(root, { childList: true, subtree: true });
}

function mipoLoad(options) {
  const stage = document.getElementById("stage");
  if (player) { player.remove(); player = null; }
  if (!window.RufflePlayer.newest) {
    stage.textContent = "找不到 Flash 播放组件，请重新运行安装脚本。";
    stage.style.color = "#ddd";
    if (host) host.failed("no-emulator");
    return;
  }
  player = window.RufflePlayer.newest().createPlayer();
  const loaded = player;
  guard(loaded);
  player.onFSCommand = function (command, args) {
    if (host) host.fsCommand(String(command), String(args === undefined ? "" : args));
    return true;
  };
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
  // The movie arrives while the emulator gets ready, not after.
  if (window.mipoFetchAhead) window.mipoFetchAhead(options.url);
  api.load(config).catch(function (e) { fail(loaded, String(e)); });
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
  guard(warm);
  warm.style.width = "1px";
  warm.style.height = "1px";
  document.body.appendChild(warm);
  const api = warm.ruffle ? warm.ruffle() : warm;
  api.load({ data: blank, autoplay: "off" })
    .catch(function () {})
    .then(function () { warm.remove(); });
}

// The emulator's first player waits, once per page, for the browser side to
// open a sound output and to answer whether WebGL can be used: tens of
// milliseconds each, on this thread. Asked for as soon as the emulator's
// code has arrived, they are answered while that code compiles on other
// threads, and the player's own requests then find them ready.
function warmOutputs() {
  try {
    new AudioContext().close().catch(function () {});
  } catch (e) {
    // No sound output: the player goes without one too.
  }
  for (const kind of ["webgl2", "webgl"]) {
    try {
      const gl = document.createElement("canvas").getContext(kind);
      const lose = gl && gl.getExtension("WEBGL_lose_context");
      if (lose) lose.loseContext();
    } catch (e) {
      // No WebGL: the player draws on a plain canvas.
    }
  }
}

let outputsWarmed = false;
window.addEventListener("mipo-fetched", function (event) {
  if (outputsWarmed || !event.detail.endsWith(".wasm")) return;
  outputsWarmed = true;
  setTimeout(warmOutputs, 0);
});

new QWebChannel(qt.webChannelTransport, function (channel) {
  host = channel.objects.host;
  host.ready();
  if (new URLSearchParams(location.hash.slice(1)).has("warm") && !player) mipoWarm();
});

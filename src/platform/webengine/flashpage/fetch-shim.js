// The web engine refuses fetch() on our own URL scheme but lets
// XMLHttpRequest through, so requests for that scheme are answered that way.
(function () {
  "use strict";
  const scheme = "mipo-flash:";
  const original = window.fetch.bind(window);
  window.fetch = function (input, init) {
    const href = typeof input === "string" ? input : (input && input.url) || String(input);
    let url;
    try { url = new URL(href, document.baseURI); } catch (e) { return original(input, init); }
    if (url.protocol !== scheme) return original(input, init);
    return new Promise(function (resolve, reject) {
      const xhr = new XMLHttpRequest();
      xhr.open((init && init.method) || "GET", url.href);
      // As a blob the data goes to the browser side's store without passing
      // through this thread, and a reader of the response (the emulator
      // compiling its code) takes it in as it streams back.
      xhr.responseType = "blob";
      xhr.onload = function () {
        const type = xhr.getResponseHeader("Content-Type") || "application/octet-stream";
        resolve(new Response(xhr.response, { status: xhr.status || 200, headers: { "Content-Type": type } }));
        // The page hears what has arrived (the emulator's player waits for its code).
        window.dispatchEvent(new CustomEvent("mipo-fetched", { detail: url.pathname }));
      };
      xhr.onerror = function () { reject(new TypeError("Failed to fetch " + url.href)); };
      xhr.send((init && init.body) || null);
    });
  };
})();

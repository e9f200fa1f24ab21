// The web engine refuses fetch() on our own URL scheme but lets
// XMLHttpRequest through, so requests for that scheme are answered that way.
(function () {
  "use strict";
  const scheme = "mipo-flash:";
  const original = window.fetch.bind(window);

  // As a blob the data goes to the browser side's store without passing
  // through this thread, and a reader of the response (the emulator
  // compiling its code) takes it in from there.
  function request(method, href, body) {
    return new Promise(function (resolve, reject) {
      const xhr = new XMLHttpRequest();
      xhr.open(method, href);
      xhr.responseType = "blob";
      xhr.onload = function () { resolve(xhr); };
      xhr.onerror = function () { reject(new TypeError("Failed to fetch " + href)); };
      xhr.send(body);
    });
  }

  // The page hears what has arrived (the emulator's player waits for its code).
  function heard(pathname) {
    window.dispatchEvent(new CustomEvent("mipo-fetched", { detail: pathname }));
  }

  function responseOf(xhr) {
    const type = xhr.getResponseHeader("Content-Type") || "application/octet-stream";
    return new Response(xhr.response, { status: xhr.status || 200, headers: { "Content-Type": type } });
  }

  // The emulator asks for its compiled code (megabytes of WebAssembly) only
  // once its own scripts have loaded and a movie is given. The program names
  // the file it asked for last time in the page's address ("#code=<name>"):
  // that file is fetched and compiled from the page's start, alongside the
  // emulator's scripts, and the emulator's own request for it then gets the
  // module compiled here. Any other file goes the ordinary way.
  let early = null;
  if (location.protocol === scheme) {
    const code = new URLSearchParams(location.hash.slice(1)).get("code");
    if (code && /^[\w.-]+\.wasm$/.test(code)) {
      const href = new URL("/ruffle/" + code, location.href).href;
      const answer = request("GET", href, null);
      const module = answer.then(function (xhr) { return WebAssembly.compileStreaming(responseOf(xhr)); });
      // Unused when the emulator picks another file; its failure is then nobody's.
      module.catch(function () {});
      early = { href: href, answer: answer, module: module, fetched: false, compiled: false };
    }
  }

  // Files asked for ahead of the emulator (the movie, while its code
  // compiles), each given to the emulator's first request for it.
  const ahead = new Map();
  window.mipoFetchAhead = function (href) {
    const url = new URL(href, document.baseURI);
    if (url.protocol !== scheme || ahead.has(url.href)) return;
    const answer = request("GET", url.href, null);
    answer.catch(function () {});
    ahead.set(url.href, answer);
  };

  window.fetch = function (input, init) {
    const href = typeof input === "string" ? input : (input && input.url) || String(input);
    let url;
    try { url = new URL(href, document.baseURI); } catch (e) { return original(input, init); }
    if (url.protocol !== scheme) return original(input, init);
    const method = ((init && init.method) || "GET").toUpperCase();
    let answer;
    if (early && !early.fetched && method === "GET" && url.href === early.href) {
      early.fetched = true;
      answer = early.answer;
    } else if (method === "GET" && ahead.has(url.href)) {
      answer = ahead.get(url.href);
      ahead.delete(url.href);
    } else {
      answer = request(method, url.href, (init && init.body) || null);
    }
    return answer.then(function (xhr) {
      const response = responseOf(xhr);
      heard(url.pathname);
      return response;
    });
  };

  // The emulator compiles the code it fetched right after fetching it; when
  // that was the file compiled early, the compiled module is used instead.
  const instantiateStreaming = WebAssembly.instantiateStreaming;
  WebAssembly.instantiateStreaming = function (source, imports) {
    if (!early || !early.fetched || early.compiled) return instantiateStreaming.call(WebAssembly, source, imports);
    early.compiled = true;
    return early.module.then(
      function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) {
          return { module: module, instance: instance };
        });
      },
      function () { return instantiateStreaming.call(WebAssembly, source, imports); });
  };
})();

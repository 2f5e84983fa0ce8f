// The desktop shell serves the page from its own scheme, which the fetch API
// of its web view does not reach; a plain request does, on the page and in
// its workers alike.

/** The bytes of one of the page's own files; `what` names it in the error. */
export function requestBytes(url: string, what: string): Promise<ArrayBuffer> {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open('GET', url);
    request.responseType = 'arraybuffer';
    request.onload = () => {
      if (request.status === 200 && request.response instanceof ArrayBuffer) resolve(request.response);
      else reject(new Error(`Couldn't load ${what} (${url}): status ${request.status}.`));
    };
    request.onerror = () => reject(new Error(`Couldn't load ${what} (${url}).`));
    request.send();
  });
}

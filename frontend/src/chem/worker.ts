// The chemistry worker: the cheminformatics library runs here, never on the
// page's main thread (a large molecule keeps it busy for minutes).
import { createHandler, importRdkit, importToolkit, prefetchRdkit, type ChemRequest } from './protocol';

const handle = createHandler(importToolkit, importRdkit, prefetchRdkit);

self.onmessage = (event: MessageEvent<ChemRequest>) => {
  void handle(event.data).then((reply) => self.postMessage(reply));
};

// The page's side of the chemistry worker. Calls go to the worker one at a
// time, in order. Every call can be cancelled: by its AbortSignal (the user,
// or a change of the document), or by a newer call on the same channel. A
// call still waiting is simply dropped; the call the worker is running cannot
// be interrupted inside the library, so the worker is ended and a new one is
// started for the next call. A cancelled or failed call rejects, and its
// caller applies nothing.
import type { ChemReply, ChemRequest, FailureKind } from './protocol';

/** The part of a Worker the bridge uses. */
export interface WorkerLike {
  postMessage(message: ChemRequest): void;
  terminate(): void;
  onmessage: ((event: { data: ChemReply }) => void) | null;
  onerror: ((event: unknown) => void) | null;
}

export type WorkerFactory = () => WorkerLike;

/** A call that was cancelled; callers end quietly. */
export class ChemCancelled extends Error {
  constructor() {
    super('The chemistry request was cancelled.');
    this.name = 'ChemCancelled';
  }
}

/** A call that failed: the library could not be loaded, or it refused the input. */
export class ChemFailure extends Error {
  constructor(
    message: string,
    readonly kind: FailureKind,
  ) {
    super(message);
    this.name = 'ChemFailure';
  }
}

export interface CallOptions {
  signal?: AbortSignal | undefined;
  /** A newer call on the same channel cancels this one. */
  channel?: string | undefined;
}

interface Call {
  id: number;
  op: string;
  args: unknown[];
  channel: string | undefined;
  resolve: (value: unknown) => void;
  reject: (error: Error) => void;
  unlisten: () => void;
}

/** The worker of the page's own build: the library loads inside it, never on the main thread. */
export const pageWorker: WorkerFactory = () =>
  new Worker(new URL('./worker.ts', import.meta.url), { type: 'module', name: 'chemistry' }) as unknown as WorkerLike;

export class ChemBridge {
  private worker: WorkerLike | null = null;
  private running: Call | null = null;
  private readonly waiting: Call[] = [];
  private nextId = 1;
  /** Workers started so far (a cancel that ends the running call starts another). */
  workersStarted = 0;

  constructor(private readonly makeWorker: WorkerFactory = pageWorker) {}

  /** Runs an operation of the worker; rejects with `ChemCancelled` or `ChemFailure`. */
  call<T>(op: string, args: unknown[], options: CallOptions = {}): Promise<T> {
    const { signal, channel } = options;
    if (signal?.aborted) return Promise.reject(new ChemCancelled());
    if (channel !== undefined) this.cancelChannel(channel);
    return new Promise<T>((resolve, reject) => {
      const call: Call = {
        id: this.nextId++,
        op,
        args,
        channel,
        resolve: resolve as (value: unknown) => void,
        reject,
        unlisten: () => {},
      };
      if (signal) {
        const onAbort = () => this.cancel(call);
        signal.addEventListener('abort', onAbort, { once: true });
        call.unlisten = () => signal.removeEventListener('abort', onAbort);
      }
      this.waiting.push(call);
      this.pump();
    });
  }

  /** Loads the library in the worker and runs it once, ahead of its first use. */
  warmUp(): Promise<void> {
    return this.call<boolean>('warmUp', [], { channel: 'warm-up' }).then(() => undefined);
  }

  /** Cancels every call of the channel, waiting or running. */
  cancelChannel(channel: string): void {
    for (const call of [...this.waiting]) if (call.channel === channel) this.cancel(call);
    if (this.running?.channel === channel) this.cancel(this.running);
  }

  /** Cancels every call. */
  cancelAll(): void {
    for (const call of [...this.waiting]) this.cancel(call);
    if (this.running) this.cancel(this.running);
  }

  /** Ends the worker for good (the page goes away). */
  dispose(): void {
    this.cancelAll();
    this.worker?.terminate();
    this.worker = null;
  }

  private cancel(call: Call): void {
    const index = this.waiting.indexOf(call);
    if (index >= 0) {
      this.waiting.splice(index, 1);
    } else if (this.running === call) {
      // The library cannot be stopped inside a call: end the worker.
      this.running = null;
      this.worker?.terminate();
      this.worker = null;
    } else {
      return;
    }
    call.unlisten();
    call.reject(new ChemCancelled());
    this.pump();
  }

  private pump(): void {
    if (this.running) return;
    const call = this.waiting.shift();
    if (!call) return;
    this.running = call;
    const worker = this.ensureWorker();
    worker.postMessage({ id: call.id, op: call.op, args: call.args });
  }

  private ensureWorker(): WorkerLike {
    if (this.worker) return this.worker;
    const worker = this.makeWorker();
    this.workersStarted++;
    worker.onmessage = (event) => {
      if (worker !== this.worker) return;
      this.settle(event.data);
    };
    worker.onerror = () => {
      if (worker !== this.worker) return;
      // The worker's script itself failed: the next call starts a new one.
      worker.terminate();
      this.worker = null;
      const call = this.running;
      this.running = null;
      if (call) {
        call.unlisten();
        call.reject(new ChemFailure('The chemistry library could not be started.', 'load'));
      }
      this.pump();
    };
    this.worker = worker;
    return worker;
  }

  private settle(reply: ChemReply): void {
    const call = this.running;
    if (!call || call.id !== reply.id) return;
    this.running = null;
    call.unlisten();
    if (reply.ok) call.resolve(reply.value);
    else call.reject(new ChemFailure(reply.message, reply.kind));
    this.pump();
  }
}

/**
 * A worker that runs the handler on the page's own thread, a turn later (for
 * tests under Node, where there is no Worker).
 */
export function inProcessWorker(handle: (request: ChemRequest) => Promise<ChemReply>): WorkerFactory {
  return () => {
    let ended = false;
    const worker: WorkerLike = {
      onmessage: null,
      onerror: null,
      postMessage(message) {
        setTimeout(() => {
          if (ended) return;
          void handle(message).then((reply) => {
            if (!ended) worker.onmessage?.({ data: reply });
          });
        }, 0);
      },
      terminate() {
        ended = true;
      },
    };
    return worker;
  };
}

// A stand-in for the desktop shell's injected bridge: the announcement, the
// web channel constructor and one bridge object whose answers a test scripts.

type Handler<Args extends unknown[]> = (...args: Args) => void;

class FakeSignal<Args extends unknown[]> implements QtSignal<Args> {
  private handlers: Handler<Args>[] = [];
  connect(handler: Handler<Args>): void {
    this.handlers.push(handler);
  }
  disconnect(handler: Handler<Args>): void {
    this.handlers = this.handlers.filter((h) => h !== handler);
  }
  emit(...args: Args): void {
    for (const handler of this.handlers) handler(...args);
  }
}

export interface FakeCall {
  name: string;
  args: unknown;
}

export class FakeBridge implements QuorixBridgeObject {
  readonly completed = new FakeSignal<[number, string]>();
  readonly event = new FakeSignal<[string, string]>();
  readonly calls: FakeCall[] = [];
  /** Answers each call; by default every command answers null. */
  respond: (name: string, args: unknown) => unknown = () => ({ ok: true, value: null });

  invoke(name: string, argsJson: string, callback: (answerJson: string) => void): void {
    const args: unknown = JSON.parse(argsJson);
    this.calls.push({ name, args });
    const answer = this.respond(name, args);
    // The real channel answers asynchronously.
    queueMicrotask(() => callback(typeof answer === 'string' ? answer : JSON.stringify(answer)));
  }
}

/** Puts a fake shell on the window; answers its bridge object. */
export function installFakeShell(capabilities: string[] = []): FakeBridge {
  const bridge = new FakeBridge();
  const win = window as unknown as Record<string, unknown>;
  win['quorixShell'] = Object.freeze({ capabilities });
  win['qt'] = { webChannelTransport: {} };
  win['QWebChannel'] = class {
    readonly objects = { quorixBridge: bridge };
    constructor(_transport: unknown, ready: (channel: QWebChannelInstance) => void) {
      queueMicrotask(() => ready(this));
    }
  };
  return bridge;
}

export function removeFakeShell(): void {
  const win = window as unknown as Record<string, unknown>;
  delete win['quorixShell'];
  delete win['qt'];
  delete win['QWebChannel'];
}

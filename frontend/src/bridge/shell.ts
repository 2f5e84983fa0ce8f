// The page's only road to the desktop shell: its bridge object on the web
// channel, reached on first use. Everything else calls the typed functions
// here and never sees the channel.

type EventHandler = (payload: unknown) => void;

interface Answer {
  ok?: boolean;
  value?: unknown;
  error?: unknown;
  pending?: number;
}

interface Connection {
  bridge: QuorixBridgeObject;
  pending: Map<number, (answer: Answer) => void>;
  early: Map<number, Answer>;
  listeners: Map<string, Set<EventHandler>>;
}

let connection: Promise<Connection> | null = null;

/** The shell's bridge, connected once and then shared. */
function connect(): Promise<Connection> {
  connection ??= new Promise<Connection>((resolve, reject) => {
    const Channel = window.QWebChannel;
    const transport = window.qt?.webChannelTransport;
    if (!window.quorixShell || !Channel || !transport) {
      reject(new Error('The desktop shell is not available.'));
      return;
    }
    new Channel(transport, (channel) => {
      const bridge = channel.objects['quorixBridge'] as QuorixBridgeObject | undefined;
      if (!bridge) {
        reject(new Error('The desktop shell offers no bridge.'));
        return;
      }
      const state: Connection = { bridge, pending: new Map(), early: new Map(), listeners: new Map() };
      bridge.completed.connect((requestId, answerJson) => {
        const answer = parseAnswer(answerJson);
        const settle = state.pending.get(requestId);
        if (settle) {
          state.pending.delete(requestId);
          settle(answer);
        } else {
          // The completion overtook the call's own answer; keep it for it.
          state.early.set(requestId, answer);
        }
      });
      bridge.event.connect((name, payloadJson) => {
        const handlers = state.listeners.get(name);
        if (!handlers) return;
        const payload = parsePayload(payloadJson);
        for (const handler of [...handlers]) handler(payload);
      });
      resolve(state);
    });
  });
  return connection;
}

function parseAnswer(json: string): Answer {
  try {
    const answer: unknown = JSON.parse(json);
    if (typeof answer === 'object' && answer !== null) return answer as Answer;
  } catch {
    // Reported below as a malformed answer.
  }
  return { ok: false, error: `The desktop shell answered something unreadable: ${json}` };
}

function parsePayload(json: string): unknown {
  try {
    return JSON.parse(json) as unknown;
  } catch {
    return null;
  }
}

/**
 * Calls a native command with its named arguments; resolves with its answer,
 * rejects with its error value (a sentence, or an update failure record).
 */
export async function invokeNative<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const state = await connect();
  const answer = await new Promise<Answer>((resolve) => {
    state.bridge.invoke(command, JSON.stringify(args), (answerJson) => {
      const first = parseAnswer(answerJson);
      if (typeof first.pending !== 'number') {
        resolve(first);
        return;
      }
      const early = state.early.get(first.pending);
      if (early) {
        state.early.delete(first.pending);
        resolve(early);
      } else {
        state.pending.set(first.pending, resolve);
      }
    });
  });
  if (answer.ok === true) return answer.value as T;
  throw answer.error;
}

/** Listens for a native event; answers the function that stops listening. */
export async function listenNative(name: string, handler: EventHandler): Promise<() => void> {
  const state = await connect();
  let handlers = state.listeners.get(name);
  if (!handlers) {
    handlers = new Set();
    state.listeners.set(name, handlers);
  }
  const entry: EventHandler = (payload) => handler(payload);
  handlers.add(entry);
  return () => {
    handlers.delete(entry);
  };
}

/** Forgets the connection; for tests that install a new fake shell. */
export function resetShellConnection(): void {
  connection = null;
}

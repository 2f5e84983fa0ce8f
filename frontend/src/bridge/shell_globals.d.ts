// What the desktop shell puts on the page's window before any page script
// runs. Only src/bridge/ reads these.

/** The shell's announcement: present only inside the desktop shell. */
interface QuorixShellAnnouncement {
  /** Features of the full desktop set that this shell provides. */
  readonly capabilities: readonly string[];
  /** Set only when the shell runs its end-to-end self-test. */
  readonly selfTest?: boolean;
  /** Which of the shell's end-to-end runs the self-test is: absent for the first one, "update" for a whole update. */
  readonly selfTestScenario?: string;
}

interface QtSignal<Args extends unknown[]> {
  connect(handler: (...args: Args) => void): void;
  disconnect(handler: (...args: Args) => void): void;
}

/** The shell's one bridge object, as its web channel exposes it. */
interface QuorixBridgeObject {
  invoke(name: string, argsJson: string, callback: (answerJson: string) => void): void;
  readonly completed: QtSignal<[requestId: number, answerJson: string]>;
  readonly event: QtSignal<[name: string, payloadJson: string]>;
}

interface QWebChannelInstance {
  readonly objects: Record<string, unknown>;
}

type QWebChannelConstructor = new (
  transport: unknown,
  ready: (channel: QWebChannelInstance) => void,
) => QWebChannelInstance;

interface Window {
  readonly quorixShell?: QuorixShellAnnouncement;
  readonly QWebChannel?: QWebChannelConstructor;
  readonly qt?: { readonly webChannelTransport?: unknown };
}

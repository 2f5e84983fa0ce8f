import { Component, type ComponentChildren } from 'preact';

interface CrashBoundaryProps {
  children?: ComponentChildren;
  /** Runs when a render failed, before the crash screen shows (the session is written then). */
  onCrash?: () => void;
}

interface CrashBoundaryState {
  error: unknown;
}

/** Shows the crash screen in place of its children once one of them failed to render. */
export class CrashBoundary extends Component<CrashBoundaryProps, CrashBoundaryState> {
  override state: CrashBoundaryState = { error: null };

  static override getDerivedStateFromError(error: unknown): Partial<CrashBoundaryState> {
    return { error: error ?? new Error('Unknown error') };
  }

  override componentDidCatch(error: unknown, info: { componentStack?: string }): void {
    try {
      this.props.onCrash?.();
    } finally {
      console.error('Quorix crashed', error, info.componentStack ?? '');
    }
  }

  override render() {
    const { error } = this.state;
    if (error !== null) return <CrashScreen error={error} />;
    return this.props.children;
  }
}

/** The screen shown after a crash, with the error and a way to reload. */
export function CrashScreen({ error }: { error: unknown }) {
  const message = error instanceof Error ? error.message : String(error);
  return (
    <div class="crash" role="alert">
      <div class="crash-box">
        <h1>
          Something went <em>wrong.</em>
        </h1>
        <p>Your drawing was saved a moment ago. Quorix will offer to reopen it.</p>
        <pre>{message}</pre>
        <button type="button" class="primary" onClick={() => window.location.reload()}>
          Reload Quorix
        </button>
      </div>
    </div>
  );
}

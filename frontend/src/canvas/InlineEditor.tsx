// The editors of an atom label and of a text box, drawn over the canvas where
// the item is. The engine holds what is being edited and where it sits; the
// editors only show the text, hand every keystroke to the engine and say
// when the edit is applied (Enter, losing the focus) or dropped (Escape).
import type { InlineEditorRecord } from '@quorix-wasm/quorix_engine.js';
import type { JSX } from 'preact';
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { EditorStore } from '../engine/editor_store';
import { useFields } from '../engine/store_hooks';

/** The open inline editor, or nothing. */
export function InlineEditor() {
  const store = useFields(['editing', 'doc', 'view']);
  const record = store.editor.inlineEditor();
  if (record.kind === 'atom') return <InlineAtomEditor key={`atom:${record.id}`} store={store} record={record} />;
  if (record.kind === 'text') return <InlineTextEditor key={`text:${record.id}`} store={store} record={record} />;
  return null;
}

interface EditorProps {
  store: EditorStore;
  record: InlineEditorRecord;
}

/** Width of the label editor for a text at font size f, in pixels. */
export function atomEditorWidth(text: string, fontSize: number): number {
  return Math.max(64, ([...text].length + 2) * fontSize * 0.62);
}

function InlineAtomEditor({ store, record }: EditorProps) {
  const [value, setValue] = useState(record.initial);
  const input = useRef<HTMLInputElement>(null);
  useFocusAndSelect(input);
  const f = record.fontSize;
  return (
    <input
      ref={input}
      class="inline-edit inline-edit-atom"
      type="text"
      value={value}
      placeholder="N, OMe, Ph…"
      spellcheck={false}
      autocapitalize="off"
      autocomplete="off"
      // Safari's automatic correction; other browsers ignore it.
      {...{ autocorrect: 'off' }}
      style={{ left: `${record.x}px`, top: `${record.y}px`, fontSize: `${f}px`, width: `${atomEditorWidth(value, f)}px` }}
      onInput={(event) => {
        const text = event.currentTarget.value;
        setValue(text);
        store.run((editor) => editor.setEditBuffer(text));
      }}
      onBlur={(event) => commit(store, event.currentTarget.value)}
      onPointerDown={stopPress}
      onKeyDown={(event) => {
        // Keys typed here are the label's, not the editor's shortcuts.
        event.stopPropagation();
        if (event.isComposing) return;
        if (event.key === 'Enter') {
          event.preventDefault();
          commit(store, event.currentTarget.value);
        } else if (event.key === 'Escape') {
          event.preventDefault();
          store.run((editor) => editor.cancelEditing());
        }
      }}
    />
  );
}

function InlineTextEditor({ store, record }: EditorProps) {
  const [value, setValue] = useState(record.initial);
  const area = useRef<HTMLTextAreaElement>(null);
  useFocusAndSelect(area);
  const size = store.editor.inlineTextSize(value);
  const s = record.fontSize;
  return (
    <textarea
      ref={area}
      class="inline-edit inline-edit-text"
      value={value}
      placeholder="Text"
      spellcheck={false}
      style={{
        left: `${record.x}px`,
        top: `${record.y}px`,
        fontSize: `${s}px`,
        lineHeight: String(record.lineHeight),
        fontWeight: record.bold ? '700' : '400',
        fontStyle: record.italic ? 'italic' : 'normal',
        width: `${size.w}px`,
        height: `${size.h}px`,
      }}
      onInput={(event) => {
        const text = event.currentTarget.value;
        setValue(text);
        store.run((editor) => editor.setEditBuffer(text));
      }}
      onBlur={(event) => commit(store, event.currentTarget.value)}
      onPointerDown={stopPress}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.isComposing) return;
        if (event.key === 'Enter' && !event.shiftKey) {
          event.preventDefault();
          commit(store, event.currentTarget.value);
        } else if (event.key === 'Escape') {
          event.preventDefault();
          store.run((editor) => editor.cancelEditing());
        }
      }}
    />
  );
}

/** Applies the edit with the editor's text; nothing when the edit is already closed. */
function commit(store: EditorStore, text: string): void {
  store.run((editor) => editor.commitEditingText(text));
}

/** Presses inside an editor do not reach the canvas. */
function stopPress(event: JSX.TargetedPointerEvent<HTMLElement>): void {
  event.stopPropagation();
}

/** Takes the focus and selects the whole text when the editor appears. */
function useFocusAndSelect(ref: { current: HTMLInputElement | HTMLTextAreaElement | null }): void {
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element || element.ownerDocument.activeElement === element) return;
    element.focus();
    element.select();
  }, []);
}

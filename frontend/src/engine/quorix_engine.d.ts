// The engine's WebAssembly module as its Emscripten glue exposes it. Embind
// writes no declarations, so this file follows engine/wasm/bindings.cpp by hand.
declare module '@quorix-wasm/quorix_engine.js' {
  /** A pointer event as the canvas reads it (positions in canvas pixels). */
  export interface PointerEventRecord {
    x: number;
    y: number;
    /** 0 primary, 1 middle, 2 secondary. */
    button: number;
    shift: boolean;
    alt: boolean;
    /** The pan key (space) is held. */
    pan: boolean;
    /** The page's high-resolution time; read for presses only. */
    timeMs: number;
  }

  export interface WheelEventRecord {
    x: number;
    y: number;
    deltaX: number;
    deltaY: number;
    /** The deltas count lines, not pixels. */
    lines: boolean;
    /** Control or Command held (a trackpad pinch arrives so in Chromium). */
    zoomKey: boolean;
    shift: boolean;
  }

  /** Document to screen: a point p is drawn at (p.x * zoom + x, p.y * zoom + y). */
  export interface ViewRecord {
    x: number;
    y: number;
    zoom: number;
  }

  /** The dot grid: tile size and offset in pixels. */
  export interface GridRecord {
    tile: number;
    x: number;
    y: number;
  }

  /** The measurement badge: its text and the top-left corner of its box. */
  export interface BadgeRecord {
    shown: boolean;
    text: string;
    x: number;
    y: number;
  }

  export interface PointerRecord {
    inside: boolean;
    x: number;
    y: number;
    docX: number;
    docY: number;
  }

  /** Screen insets covered by the panels, in pixels. */
  export interface InsetsRecord {
    left: number;
    right: number;
    top: number;
    bottom: number;
  }

  /** A layer's markup as a change of the markup shown before (`layerPatch`). */
  export interface LayerPatchRecord {
    counts: [number, number, number];
    /** [group, chunk index, markup] */
    changes: [number, number, string][];
  }

  /**
   * How far the layers "moving" and "movingHalos" are shown from where their
   * markup draws them, in document units; (0, 0) unless a selection is being
   * dragged. The revision moves when the offset does.
   */
  export interface MovingOffsetRecord {
    x: number;
    y: number;
    revision: number;
  }

  export interface ToastRecord {
    shown: boolean;
    id: number;
    text: string;
    tone: '' | 'info' | 'error';
  }

  /** A notice was shown: after `ms`, `expireToast(id)`. */
  export interface TimerRecord {
    id: number;
    ms: number;
  }

  /** A key-down or key-up as the window's key listener reads it. */
  export interface KeyInputRecord {
    /** The physical key: "KeyA", "Digit1", "Space", ... */
    code: string;
    /** The key's value: "a", "A", "!", "Escape", "ArrowLeft", ... */
    key: string;
    meta: boolean;
    ctrl: boolean;
    alt: boolean;
    shift: boolean;
    repeat: boolean;
    /** The event's target is a text entry. */
    textEntry: boolean;
    /** The update sheet is showing: no key has any effect. */
    updateSheetOpen: boolean;
    /** The page runs in the desktop shell: it runs the clipboard keys natively, and the keys its menus show act here. */
    desktopShell: boolean;
  }

  /** What the page does after the engine took a key-down. */
  export interface KeyOutcomeRecord {
    /** Cancel the page's default action. */
    consume: boolean;
    /** A command for the page's runner, or "". */
    command: string;
    /** Record the command as the keyboard's before running it. */
    noteKeyboard: boolean;
    clipboard: '' | 'copy' | 'cut' | 'paste';
  }

  /**
   * The open inline editor as the page draws it; `kind` "" when none is open
   * or its item is missing. `x`, `y`: screen pixels of the atom, or of the
   * text box's anchor; `initial`: the atom editor's opening text, or the text
   * box's text.
   */
  export interface InlineEditorRecord {
    kind: '' | 'atom' | 'text';
    id: string;
    initial: string;
    x: number;
    y: number;
    fontSize: number;
    bold: boolean;
    italic: boolean;
    lineHeight: number;
  }

  /** The text editor's box for a value, in screen pixels. */
  export interface TextBoxSize {
    w: number;
    h: number;
  }

  /**
   * A save in progress: the ticket of the drawing the engine holds for it, its
   * document file text, the path to write without asking ("" for none) and the
   * name to suggest.
   */
  export interface SaveRequestRecord {
    ticket: number;
    text: string;
    path: string;
    suggestedName: string;
  }

  /** Answers the width of a text at 100 px in a CSS font; never throws. */
  export type MeasureSource = (text: string, font: string) => number;

  /** The editor: store, pointer controller and canvas layers in one engine object. */
  export interface EngineEditor {
    /** A press; answers whether the page captures the pointer. */
    pointerDown(event: PointerEventRecord): boolean;
    pointerMove(event: PointerEventRecord): void;
    pointerUp(event: PointerEventRecord): void;
    /** The system took the pointer: the gesture is cancelled. */
    pointerCancel(event: PointerEventRecord): void;
    pointerLeave(): void;
    wheel(event: WheelEventRecord): void;
    pinchStart(): void;
    pinchChange(x: number, y: number, scale: number): void;
    /** The canvas was measured; the first positive width fits the drawing. */
    resize(width: number, height: number): void;
    setSpaceHeld(held: boolean): void;

    setTool(tool: string): boolean;
    /** Answers "" or the reason the patch was refused. */
    setOptions(patchJson: string): string;
    optionsJson(): string;
    setTheme(theme: string): boolean;
    undo(): void;
    redo(): void;
    cancel(): boolean;
    /** Before an install: the gesture and the inline editor are cancelled, placing ends, the palette and the shortcuts sheet close. */
    clearForInstall(): void;
    nudgeSelection(dx: number, dy: number): void;
    deleteSelectionOrHover(): void;
    clearGhost(): void;
    zoomBy(factor: number): void;
    fitDrawing(maxZoom: number): void;
    showToast(text: string, tone: string): TimerRecord;
    expireToast(id: number): void;

    /** Answers "" or the reason the text was refused. */
    loadDocumentText(text: string, path: string, name: string, saved: boolean): string;
    documentText(): string;
    isDirty(): boolean;
    isEdited(): boolean;
    /** The file name, with " — Edited" while the drawing has unsaved changes and is not empty. */
    windowTitle(): string;

    /** A view into the module's memory: copy it before the next engine call. */
    revisions(): Float64Array;
    /**
     * Layers: "halos", "hover", "scene", "ghost", "marks", "frame",
     * "movingHalos", "moving", "dynamic". Layers showing the same markup share
     * its revision.
     */
    layerRevision(layer: string): number;
    layerMarkup(layer: string): string;
    /**
     * The layer's markup as a change of the one it showed at `fromRevision`
     * (only "scene", and only just after that markup): the chunks to write
     * into its three groups, and each group's chunk count. Undefined when the
     * whole markup has to be inserted.
     */
    layerPatch(layer: string, fromRevision: number): LayerPatchRecord | undefined;
    movingOffset(): MovingOffsetRecord;
    view(): ViewRecord;
    grid(): GridRecord;
    cursor(): string;
    badge(): BadgeRecord;
    showEmptyHint(): boolean;
    tool(): string;
    theme(): string;
    lastPointer(): PointerRecord;
    isGestureActive(): boolean;
    panelInsets(): InsetsRecord;
    toast(): ToastRecord;
    measureChanged(): void;

    /** Names keys as a Mac does (glyphs, the default) or as other systems do ("Ctrl+Shift+S"). */
    setMacKeyboard(mac: boolean): void;
    macKeyboard(): boolean;
    /** A text written with the Mac's key glyphs, as the keyboard names its keys. */
    keyText(macText: string): string;
    /** In a browser the hints of keys the browser keeps (⌘N) are left out; the desktop window until told. */
    setInBrowser(browser: boolean): void;
    /** The command registry: a JSON array of {id, title, group, keys, keywords}, keys named as the keyboard names them. */
    commandTable(): string;
    /** The ids of the commands the engine runs itself: a JSON array. */
    engineCommands(): string;
    /** Runs an engine command; answers "" or the failure's message ("Unknown command."). */
    runCommand(id: string): string;
    /** The ids (a JSON array) of the commands the page can run. */
    setRegisteredCommands(idsJson: string): void;
    /** One key-down through the key cascade. */
    keyDown(input: KeyInputRecord): KeyOutcomeRecord;
    keyUp(input: KeyInputRecord): void;
    /** The window lost the focus: the pan key is let go. */
    windowBlur(): void;
    /** The space bar is held: presses pan. */
    panKey(): boolean;
    /**
     * The tool dock's view model: {placing: null | name, tools: [tool | {gap}],
     * options: null | {tool, items: [{choice} | {divider} | {hint} | {periodic}]}}.
     */
    dockJson(): string;
    /** The picker's 118 cells: a JSON array of {symbol, name, z, row, col, category, weight}. */
    periodicTable(): string;

    // Inspector and left panel.
    /** The inspector's view model as JSON (see the engine's panels/inspector.h). */
    inspectorJson(): string;
    /** Applies one inspector edit record ({op, value}) as one undo entry; answers "" or why it was refused. */
    inspectorEdit(recordJson: string): string;
    /** The layer entries as JSON: [{key, kind, title, formula, detail}]. */
    layersJson(): string;
    /** One flag per layer entry: the entry shows as selected. */
    layerStatesJson(): string;
    /** The number of layer entries. */
    layerCount(): number;
    /** The entries first .. first + count - 1 that exist, each with "on": it shows as selected. */
    layerRowsJson(first: number, count: number): string;
    /** A click on a layer row (Shift adds to the selection); false for an unknown key. */
    layerClick(key: string, shift: boolean): boolean;
    /** A double click on a layer row: its selection, then the view zoomed to it. */
    layerOpen(key: string): boolean;
    /** Whether the left panel is open. */
    leftOpen(): boolean;
    /** Whether the inspector is open. */
    rightOpen(): boolean;
    /** The left panel's tab: "layers" or "library". */
    leftTab(): string;
    /** Shows "layers" or "library" in the left panel; false for another name. */
    setLeftTab(tab: string): boolean;
    /** Molecular properties (the bridge's summary as JSON) as the inspector's rows: {smiles, rows: [{term, value, unit?}]}. */
    propertyRowsJson(summaryJson: string): string;

    // Inline editing of atom labels and text boxes.
    /** Opens the label editor of the atom (nothing for a missing atom). */
    editAtomLabel(id: string): void;
    /** Opens the text editor of a text object. */
    editTextObject(id: string): void;
    /** The editors write every keystroke here. */
    setEditBuffer(text: string): void;
    /** Applies and closes the open editor with the live text. */
    commitEditing(): void;
    /** Applies and closes the open editor with the given text. */
    commitEditingText(text: string): void;
    /** Closes the open editor without applying it. */
    cancelEditing(): void;
    /** The one way to finish any open inline edit; nothing when none is open. */
    finishEditing(): void;
    /** Finishes an open edit, then answers the document file text (save, export, copy, close). */
    settledDocumentText(): string;
    /** The document file text with an open edit applied as it stands; the editor stays open. */
    documentTextAsShown(): string;
    inlineEditor(): InlineEditorRecord;
    /** The text editor's size for a value; {0, 0} when no text editor is open. */
    inlineTextSize(value: string): TextBoxSize;

    // Files and sessions.
    /** A new empty drawing in the current style, "Untitled", saved; zoom 1; the bond tool. */
    newDocument(): void;
    /** The drawing's file name as shown (no extension). */
    fileName(): string;
    /** The file the drawing is attached to; "" for none. */
    filePath(): string;
    /**
     * Opens a file's text (a document file, a figure with its document, a Molfile);
     * answers "" or the reason it cannot be opened (nothing changed then).
     * `picture`: the shell already took the document out of a figure.
     */
    openFile(name: string, text: string, path: string, picture: boolean): string;
    /** Finishes an open inline edit and holds the drawing for a save. */
    beginSave(asNew: boolean): SaveRequestRecord;
    /** The held drawing was written to `path` ("" after a download) as the file `name`. */
    finishSave(ticket: number, path: string, name: string): void;
    /** Forgets a held drawing that was not written. */
    dropSave(ticket: number): void;
    /**
     * The session record (compact JSON) of the drawing as shown; "" while a
     * gesture is open unless `duringGesture` (then the drawing from before it).
     */
    sessionRecord(at: number, duringGesture: boolean): string;
    /** Begins the session record in pieces; false (nothing to write) while a pointer gesture is open. */
    beginSessionRecord(at: number): boolean;
    /** The next piece, of at most `records` atoms, bonds and objects; "" once all was answered. */
    sessionRecordPiece(records: number): string;
    /** Loads a stored session record at start; true when it held a drawing or a file. */
    restoreSession(text: string): boolean;
    /** Applies a session handed over by an update when the start's rule allows it. */
    restoreHandoffSession(text: string): boolean;

    // Export, copy and paste (the scope: the selection, or everything when nothing is selected).
    /**
     * The scope's export bundle as JSON {svg, width, height, figure, document}
     * (figure: the record for the desktop shell, null unless asked for); "" when nothing would be drawn.
     */
    exportBundle(white: boolean, title: string, figure: boolean): string;
    /** The scope's export picture as JSON {svg, width, height} on a clear background; "" when nothing would be drawn. */
    exportPreview(): string;
    /** True when the drawing has no atoms and no objects. */
    isDocumentEmpty(): boolean;
    /** True when something is selected. */
    hasSelection(): boolean;
    /** True when the scope holds atoms. */
    scopeHasAtoms(): boolean;
    /** The scope's labels that cannot be read as groups: a JSON list of texts. */
    unreadLabels(): string;
    /** The selection's clipboard payload, remembered as the last copied; fragment "" when nothing is selected. */
    copySelection(): ClipboardPayloadRecord;
    /** Pastes a text (and the page clipboard's fragment JSON, or ""). */
    pasteText(text: string, fragment: string): PasteOutcomeRecord;
    /** Pastes a document file text; false when it is not a document or empty. */
    pasteDocumentText(text: string): boolean;
    /** Adds a pasted text as a text box (at most 5,000 UTF-16 units). */
    pasteTextBox(text: string): void;
    /** Pastes a V2000 Molfile as the editor's own reader reads it; "" or the reader's reason. */
    pasteMolfile(text: string): string;
    /** Inserts a copy of the selection beside it (its width and 1.2 bond lengths to the right) and selects it. */
    duplicateSelection(): void;
    /** The pixel size of a raster of a picture at a scale, capped at 8,192 pixels per side. */
    rasterSize(width: number, height: number, scale: number): RasterSizeRecord;
    /** A PNG (base64) with the document and its density; unchanged when it is not a PNG. */
    embedInPng(png: string, document: string, pixelsPerUnit: number): string;
    /** An SVG with the document in its metadata. */
    embedInSvg(svg: string, document: string): string;

    /** Frees the engine object; the page calls it exactly once. */
    delete(): void;
  }

  /** A small picture of a structure (engine/src/facade/structures.h). */
  export interface ThumbnailRecord {
    shown: boolean;
    /** SVG elements without an enclosing svg element. */
    markup: string;
    viewBox: string;
    width: number;
    height: number;
  }

  /**
   * The chemistry side of an editor: SMILES cache and thumbnails, templates,
   * the structure library, the insert palette and the jobs that wait for the
   * cheminformatics library. JSON answers are described in structures.h.
   */
  export interface EngineStructures {
    revision(): number;
    smilesState(smiles: string): 'ready' | 'failed' | 'unknown';
    putSmilesRecord(smiles: string, record: string): 'ready' | 'failed';
    putSmilesFailure(smiles: string): void;
    /** The aromatic atoms that need a double bond, for the library's side to match (JSON, or empty). */
    smilesReading(smiles: string): string;
    smilesThumbnail(smiles: string, dark: boolean): ThumbnailRecord;
    placeSmiles(smiles: string): boolean;
    /** Pastes a read SMILES at the paste point, selected; false when it is not read. */
    pasteSmiles(smiles: string): boolean;
    smilesCacheSize(): number;
    templateGroups(): string;
    searchTemplates(query: string, limit: number): string;
    libraryLoaded(text: string, present: boolean): void;
    libraryFailed(problem: string): void;
    libraryReset(): string;
    libraryJson(): string;
    /** Saved structures whose name matches, best first: JSON [{id, name}]. */
    searchLibrary(query: string, limit: number): string;
    saveSelectionToLibrary(time: number, random: number): string;
    renameLibraryItem(id: string, text: string): string;
    deleteLibraryItem(id: string): string;
    placeLibraryItem(id: string): boolean;
    /** Inserts a saved structure at the centre of the view, selected (the palette's choice). */
    insertLibraryItem(id: string): boolean;
    /** Opens a saved structure's name for editing (the library's "renaming"); false for an unknown id. */
    startRenaming(id: string): boolean;
    /** Starts placing a read template on the canvas's next click; "" or the error notice for an unread SMILES. */
    placeTemplate(smiles: string, name: string): string;
    /** The name of the structure being placed, and the id of the saved structure being placed; "" for none. */
    placingName(): string;
    placingItem(): string;
    /** A structure dragged from the library let go over the canvas (canvas pixels): placed there; false when none was being placed. */
    dropPlacing(x: number, y: number, alt: boolean): boolean;
    /** A drag from the library ended away from the canvas: placing ends, nothing is added. */
    endPlacing(): void;
    libraryThumbnail(id: string, dark: boolean): ThumbnailRecord;
    libraryText(): string;
    /** Runs a structure, palette or sheet command; "" or the failure. */
    runCommand(id: string): string;
    /** Those commands' identifiers (JSON array). */
    commandIds(): string;
    setPaletteOpen(open: boolean): void;
    setShortcutsOpen(open: boolean): void;
    paletteOpen(): boolean;
    shortcutsOpen(): boolean;
    setPaletteCommands(idsJson: string): void;
    paletteJson(query: string): string;
    beginCleanUp(): string;
    finishCleanUp(ticket: number, answersJson: string): string;
    beginExpandLabels(): string;
    finishExpandLabels(ticket: number, answersJson: string): string;
    dropJob(ticket: number): void;
    /** {ticket, records} of the scope's label layout for a Molfile export; ticket 0 when the scope holds no atom. */
    beginMolfileExport(): string;
    /** {text} or {error}: the Molfile of the scope as the export began, labels laid out by the answers. */
    finishMolfileExport(ticket: number, name: string, answersJson: string): string;
    /** The record of the scope for its SMILES, labels expanded; "" when the scope holds no atom. */
    smilesRecord(): string;
    /** Pastes a structure the library read from pasted text; "" or the reason. */
    pasteRecord(record: string): string;
    propertiesRecord(): string;
    openRequest(name: string, text: string, picture: boolean): string;
    openRecord(name: string, kind: string, record: string): string;
    delete(): void;
  }

  export interface EngineStructuresConstructor {
    new (editor: EngineEditor): EngineStructures;
  }

  export interface ClipboardPayloadRecord {
    text: string;
    fragment: string;
  }

  /**
   * "done", "none", "smiles" or "molfile" (for the library to read, the text in `text`;
   * `ownFallback`: the editor's own reading of the Molfile stands if the library fails)
   * or "error" (the message in `error`).
   */
  export interface PasteOutcomeRecord {
    kind: string;
    text: string;
    error: string;
    ownFallback: boolean;
  }

  export interface RasterSizeRecord {
    width: number;
    height: number;
    /** Pixels per drawing unit. */
    factor: number;
    /** The factor is below the scale asked for (the 8,192-pixel cap). */
    lowered: boolean;
  }

  export interface EngineEditorConstructor {
    new (theme: string, measure: MeasureSource | undefined): EngineEditor;
    /** The store's field names, in the order of `revisions()`. */
    fieldNames(): string[];
  }

  export interface QuorixEngineModule {
    /** The application version the engine belongs to. */
    engineVersion(): string;
    /** A number as the page prints it (Number#toString). */
    numberToText(value: number): string;
    /** The update sheet for an update state (JSON text) at a time (ms), as JSON text. */
    updateSheetView(stateJson: string, now: number): string;
    /** The update pill for an update state (JSON text), as JSON text. */
    updatePillView(stateJson: string): string;
    /** Whether a failed install leaves a download that can be installed again. */
    updateKeepsDownload(during: string, kind: string): boolean;
    /** Whether the schedule may check by itself. */
    updateCheckEligible(automatic: boolean, blocker: string, online: boolean): boolean;
    /** The notice after a restart into `to`, as JSON text {text, tone}. */
    updateHandoffNotice(to: string, running: string): string;
    Editor: EngineEditorConstructor;
    Structures: EngineStructuresConstructor;
  }

  export interface QuorixEngineOptions {
    /** The module's bytes, when the host cannot fetch them itself. */
    wasmBinary?: ArrayBuffer | Uint8Array;
    print?: (text: string) => void;
    printErr?: (text: string) => void;
  }

  export default function createQuorixEngine(options?: QuorixEngineOptions): Promise<QuorixEngineModule>;
}

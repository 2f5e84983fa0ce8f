/** Shows the window title on the page (the desktop window takes the page's title). */
export function setWindowTitle(title: string): void {
  if (document.title !== title) document.title = title;
}

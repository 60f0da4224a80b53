// The text fields of the notes under the page, reached from the footnote chips and the insert command.

export const noteFieldSelector = (id: string) => `[data-note-field="${CSS.escape(id)}"]`;

/** Scrolls a footnote's text field into the middle of the view and focuses it. */
export function focusNoteField(id: string): boolean {
  const field = document.querySelector<HTMLTextAreaElement>(noteFieldSelector(id));
  if (!field) return false;
  field.scrollIntoView({ block: 'center', behavior: 'smooth' });
  field.focus({ preventScroll: true });
  return true;
}

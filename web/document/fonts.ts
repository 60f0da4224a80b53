// The thesis font catalogue shared by the editor, the renderers and the exports.

export interface FontInfo {
  id: string;
  label: string;
  /** Font stack for the screen and HTML. */
  css: string;
  /** Font name written into Word documents. */
  docx: string;
  /** Family and axes to load the web font by in the single-page HTML export; empty when none. */
  google: string;
  /** True when the front end carries the font files itself (assets/fonts.css). */
  local: boolean;
  kind: 'serif' | 'sans';
}

export const FONTS: readonly FontInfo[] = [
  { id: 'times', label: 'Times New Roman', css: "'Times New Roman', Times, 'Liberation Serif', serif", docx: 'Times New Roman', google: '', local: false, kind: 'serif' },
  { id: 'garamond', label: 'EB Garamond', css: "'EB Garamond Variable', 'EB Garamond', Garamond, serif", docx: 'EB Garamond', google: 'EB+Garamond:ital,wght@0,400..700;1,400..700', local: true, kind: 'serif' },
  { id: 'lora', label: 'Lora', css: "'Lora Variable', 'Lora', Georgia, serif", docx: 'Lora', google: 'Lora:ital,wght@0,400..700;1,400..700', local: true, kind: 'serif' },
  { id: 'sourceserif', label: 'Source Serif 4', css: "'Source Serif 4 Variable', 'Source Serif 4', Georgia, serif", docx: 'Source Serif 4', google: 'Source+Serif+4:ital,opsz,wght@0,8..60,400..700;1,8..60,400..700', local: true, kind: 'serif' },
  { id: 'baskerville', label: 'Libre Baskerville', css: "'Libre Baskerville', Baskerville, serif", docx: 'Libre Baskerville', google: 'Libre+Baskerville:ital,wght@0,400;0,700;1,400', local: true, kind: 'serif' },
  { id: 'georgia', label: 'Georgia', css: 'Georgia, serif', docx: 'Georgia', google: '', local: false, kind: 'serif' },
  { id: 'palatino', label: 'Palatino', css: "'Palatino Linotype', Palatino, 'Book Antiqua', serif", docx: 'Palatino Linotype', google: '', local: false, kind: 'serif' },
  { id: 'inter', label: 'Inter', css: "'Inter Variable', 'Inter', system-ui, sans-serif", docx: 'Inter', google: 'Inter:wght@400..700', local: true, kind: 'sans' },
  { id: 'arial', label: 'Arial', css: "Arial, Helvetica, 'Liberation Sans', sans-serif", docx: 'Arial', google: '', local: false, kind: 'sans' },
  { id: 'calibri', label: 'Calibri', css: "Calibri, Carlito, 'Segoe UI', sans-serif", docx: 'Calibri', google: '', local: false, kind: 'sans' },
];

/** The catalogue entry, Times New Roman for an unknown id. */
export function fontById(id: string | undefined): FontInfo {
  return FONTS.find((font) => font.id === id) ?? FONTS[0];
}

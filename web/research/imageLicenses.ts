// The licence catalogue that decides whether an image may be printed, and the credit line
// that a figure caption carries for it.
import type { ImageAsset } from '../document/project';
import { i18nMark, translate } from '../i18n';

/** ok: free to use; warn: use or change restricted; bad: still to be checked. */
export type LicenseLevel = 'ok' | 'warn' | 'bad';

export interface ImageLicense {
  id: string;
  /** Italian keys, shown through translate. */
  label: string;
  short: string;
  hint: string;
  level: LicenseLevel;
  needsAttribution: boolean;
  /** Path of the licence's Italian deed page on the Creative Commons site, null without one. */
  deedPath: string | null;
}

const license = (
  id: string, label: string, short: string, level: LicenseLevel, needsAttribution: boolean, deedPath: string | null, hint: string,
): ImageLicense => ({ id, label, short, level, needsAttribution, deedPath, hint });

const CATALOGUE: ImageLicense[] = [
  license('own', i18nMark('Opera mia'), i18nMark('Propria'), 'ok', false, null, i18nMark('Foto, grafico o disegno realizzato da te.')),
  license('cc0', i18nMark('CC0 – Nessun diritto riservato'), 'CC0', 'ok', false, '/publicdomain/zero/1.0/deed.it',
    i18nMark('Uso libero, anche senza citare l’autore (citarlo resta buona pratica).')),
  license('pdm', i18nMark('Pubblico dominio'), i18nMark('PD'), 'ok', false, '/publicdomain/mark/1.0/deed.it',
    i18nMark('Opera non più protetta da diritto d’autore.')),
  license('by', i18nMark('CC BY – Attribuzione'), 'CC BY', 'ok', true, '/licenses/by/4.0/deed.it',
    i18nMark('Libera, con attribuzione all’autore e link alla licenza.')),
  license('by-sa', i18nMark('CC BY-SA – Attribuzione, condividi allo stesso modo'), 'CC BY-SA', 'ok', true, '/licenses/by-sa/4.0/deed.it',
    i18nMark('Libera con attribuzione; se la modifichi, l’immagine modificata va rilasciata con la stessa licenza.')),
  license('by-nd', i18nMark('CC BY-ND – Attribuzione, non opere derivate'), 'CC BY-ND', 'warn', true, '/licenses/by-nd/4.0/deed.it',
    i18nMark('Puoi usarla con attribuzione ma NON modificarla (niente ritagli o filtri).')),
  license('by-nc', i18nMark('CC BY-NC – Attribuzione, non commerciale'), 'CC BY-NC', 'warn', true, '/licenses/by-nc/4.0/deed.it',
    i18nMark('Adatta a una tesi; non usarla se la tesi verrà pubblicata a scopo commerciale.')),
  license('by-nc-sa', i18nMark('CC BY-NC-SA – Non commerciale, stessa licenza'), 'CC BY-NC-SA', 'warn', true, '/licenses/by-nc-sa/4.0/deed.it',
    i18nMark('Adatta a una tesi non commerciale; le modifiche vanno condivise con la stessa licenza.')),
  license('by-nc-nd', i18nMark('CC BY-NC-ND – Non commerciale, non modificabile'), 'CC BY-NC-ND', 'warn', true, '/licenses/by-nc-nd/4.0/deed.it',
    i18nMark('Solo uso non commerciale e senza modifiche.')),
  license('permission', i18nMark('Con permesso dell’autore'), i18nMark('Permesso'), 'ok', true, null,
    i18nMark('Conserva la conferma scritta dell’autore.')),
  license('unknown', i18nMark('Licenza sconosciuta'), i18nMark('Da verificare'), 'bad', true, null,
    i18nMark('Diritti non verificati. In una tesi puoi usarla solo come citazione a fini di critica o discussione (art. 70 L. 633/1941), indicando autore e fonte. Meglio cercare un’alternativa libera.')),
];

/** The catalogue by licence id. */
export const IMAGE_LICENSES: Readonly<Record<string, ImageLicense>> = Object.fromEntries(CATALOGUE.map((entry) => [entry.id, entry]));

/** The order of the licence selector. */
export const LICENSE_IDS: readonly string[] = CATALOGUE.map((entry) => entry.id);

/** The licence of an image; a missing image or an id outside the catalogue counts as unknown. */
export function licenseOf(image: Pick<ImageAsset, 'license'> | null | undefined): ImageLicense {
  return (image && IMAGE_LICENSES[image.license]) || IMAGE_LICENSES.unknown;
}

/** Where the Creative Commons site keeps its deed pages. */
export const CC_DEED_BASE = 'https://creativecommons.org';

/** The licence's deed page on the Creative Commons site; empty for a licence without one. */
export function deedUrl(id: string): string {
  const path = IMAGE_LICENSES[id]?.deedPath;
  return path ? CC_DEED_BASE + path : '';
}

/** A licence id for a licence text as services and files write it ("CC BY-SA", "cc0", "Public Domain"). */
export function normalizeLicense(text: string): string {
  const key = text.trim().toLowerCase().replace(/^cc[ -]?/, '');
  if (key === 'cc0' || key === '0' || key === 'zero') return 'cc0';
  if (key === 'pdm' || key === 'publicdomain' || key === 'public domain') return 'pdm';
  return LICENSE_IDS.includes(key) ? key : 'unknown';
}

function hostOf(url: string): string | null {
  try {
    return new URL(url).hostname.replace(/^www\./i, '') || null;
  } catch {
    return null;
  }
}

/** The credit of a figure caption: author, licence and source host, joined by ", "; empty for the student's own work. */
export function imageCredit(image: Pick<ImageAsset, 'license' | 'author' | 'sourceUrl'>): string {
  const entry = licenseOf(image);
  if (entry.id === 'own') return '';
  const parts: string[] = [];
  if (image.author.trim()) parts.push(image.author.trim());
  if (entry.id !== 'unknown') parts.push(translate(entry.short));
  const host = hostOf(image.sourceUrl);
  if (host) parts.push(`via ${host}`);
  return parts.join(', ');
}

// Free dictionaries ready to add: spelling from a public collection of Hunspell dictionaries,
// thesauri from the LibreOffice dictionaries repository. Every address is built on a base below.

/** Base addresses of the dictionary repositories and help pages; tests point them at loopback. */
export const DICTIONARY_SOURCES = {
  /** One folder per language code, each with index.dic and index.aff. */
  hunspellFiles: 'https://raw.githubusercontent.com/wooorm/dictionaries/main/dictionaries',
  hunspellPages: 'https://github.com/wooorm/dictionaries/tree/main/dictionaries',
  libreofficeFiles: 'https://raw.githubusercontent.com/LibreOffice/dictionaries/master',
  libreofficePages: 'https://github.com/LibreOffice/dictionaries/tree/master',
  /** File pages of the code host, and where their raw files are served. */
  githubPages: 'https://github.com',
  githubRaw: 'https://raw.githubusercontent.com',
  help: {
    libreofficeExtensions: 'https://extensions.libreoffice.org/',
    libreofficeDictionaries: 'https://github.com/LibreOffice/dictionaries',
    hunspellCollection: 'https://github.com/wooorm/dictionaries',
    firefoxAddons: 'https://addons.mozilla.org/firefox/language-tools/',
  },
};

export interface CatalogueItem {
  code: string;
  kind: 'spelling' | 'thesaurus';
  origin: 'hunspell' | 'libreoffice';
  /** The file's path in its repository. */
  path: string;
  label: string;
}

const HUNSPELL_CODES = (
  'it en en-GB de es fr pt pt-PT ru nl pl uk ca cs da el hu ro sv nb nn tr bg hr sk sl he fa ko vi lt lv et eu gl ga gd cy is mk sr ka hy mn ne la eo fo fy lb oc br rw tk'
).split(' ');

const THESAURI: [string, string][] = [
  ['it', 'it_IT/th_it_IT_v2.dat'],
  ['en', 'en/th_en_US_v2.dat'],
  ['de', 'de/th_de_DE_v2.dat'],
  ['es', 'es/th_es_v2.dat'],
  ['fr', 'fr_FR/dictionaries/thes_fr.dat'],
  ['ru', 'ru_RU/th_ru_RU_M_aot_and_v2.dat'],
  ['ar', 'ar/th_ar.dat'],
  ['pt', 'pt_BR/th_pt_BR.dat'],
  ['pt-PT', 'pt_PT/th_pt_PT.dat'],
  ['pl', 'pl_PL/th_pl_PL_v2.dat'],
  ['ca', 'ca/dictionaries/th_ca_ES_v3.dat'],
  ['cs', 'cs_CZ/thes_cs_CZ.dat'],
  ['da', 'da_DK/th_da_DK.dat'],
  ['hu', 'hu_HU/th_hu_HU_v2.dat'],
  ['nb', 'no/th_nb_NO_v2.dat'],
  ['ro', 'ro/th_ro_RO_v2.dat'],
  ['sv', 'sv_SE/th_sv_SE.dat'],
  ['uk', 'uk_UA/th_uk_UA.dat'],
  ['bg', 'bg_BG/th_bg_BG_v2.dat'],
  ['sk', 'sk_SK/th_sk_SK_v2.dat'],
  ['sl', 'sl_SI/th_sl_SI_v2.dat'],
  ['id', 'id/th_id_ID_v2.dat'],
  ['gl', 'gl/thesaurus_gl.dat'],
  ['ne', 'ne_NP/th_ne_NP_v2.dat'],
  ['is', 'is/th_is.dat'],
  ['eo', 'eo/th_eo.dat'],
  ['mr', 'mr_IN/th_mr_IN_v2.dat'],
];

export const DICTIONARY_CATALOGUE: readonly CatalogueItem[] = [
  ...HUNSPELL_CODES.map((code): CatalogueItem => ({ code, kind: 'spelling', origin: 'hunspell', path: `${code}/index.dic`, label: `Hunspell · ${code}` })),
  { code: 'ar', kind: 'spelling', origin: 'libreoffice', path: 'ar/ar.dic', label: 'Hunspell · Ayaspell (ar)' },
  ...THESAURI.map(([code, path]): CatalogueItem => ({ code, kind: 'thesaurus', origin: 'libreoffice', path, label: `LibreOffice · ${path.split('/').pop()}` })),
];

/** The address an item is downloaded from. */
export function catalogueLink(item: CatalogueItem): string {
  return `${item.origin === 'hunspell' ? DICTIONARY_SOURCES.hunspellFiles : DICTIONARY_SOURCES.libreofficeFiles}/${item.path}`;
}

/** The page that tells where an item comes from and its licence. */
export function catalogueInfoPage(item: CatalogueItem): string {
  const folder = item.path.split('/')[0];
  return `${item.origin === 'hunspell' ? DICTIONARY_SOURCES.hunspellPages : DICTIONARY_SOURCES.libreofficePages}/${folder}`;
}

const baseOf = (code: string): string => code.split(/[-_]/)[0].toLowerCase();

/** The items for a language: its own, then those of its base language of a kind it lacks; else all of its base language. */
export function catalogueFor(lang: string): CatalogueItem[] {
  const own = DICTIONARY_CATALOGUE.filter((item) => item.code.toLowerCase() === lang.toLowerCase());
  const sameBase = DICTIONARY_CATALOGUE.filter((item) => baseOf(item.code) === baseOf(lang) && !own.includes(item));
  if (own.length === 0) return sameBase;
  return [...own, ...sameBase.filter((item) => !own.some((mine) => mine.kind === item.kind))];
}

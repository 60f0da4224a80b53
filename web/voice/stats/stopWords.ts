// Words never listed among the most-used ones. Only words of four or more letters are counted,
// so only those are listed.

const LISTS: Record<string, string> = {
  it: 'alla alle allo agli anche ancora avere aveva avevano come contro cosa così dalla dalle dallo dagli della delle dello degli dell dove essere erano infatti invece loro molto nella nelle nello negli oppure perché però quale quali quando quanto quella quelle quelli quello questa queste questi questo sempre senza siamo sono sotto sulla sulle suoi tale tali tutta tutte tutti tutto ogni altro altri altra altre stesso stessa stessi essa esso essi esse quindi dunque mentre dopo prima ovvero cioè secondo inoltre tuttavia nonché ossia hanno abbiamo stato stata stati state viene vengono',
  en: 'that this with from have been were which their there would could should about into than then them they these those what when where while also more most other such only some very will your',
  de: 'eine einer eines einem einen nicht sich dass sind wird werden wurde auch noch nach oder aber durch über diese dieser dieses kann können sein ihre ihrer seine dann wenn',
  es: 'unos unas para como pero este esta estos estas sobre entre cuando también desde porque sino todo todos ella ellos sido donde',
  fr: 'dans pour avec plus sont cette leur leurs mais comme tout tous elle entre aussi être fait',
  pt: 'para como mais pelo pela este esta isso foram sobre entre quando também seus suas eles muito',
  ru: 'была были быть которые который также если когда только может этот этого этой есть',
};

/** Stop words by primary language subtag; other languages have none. */
export const STOP_WORDS: Readonly<Record<string, ReadonlySet<string>>> = Object.fromEntries(
  Object.entries(LISTS).map(([lang, words]) => [lang, new Set(words.split(' '))]),
);

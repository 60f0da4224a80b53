// The measuring reasons, word for word; the layout records them against the text measured.
export const MEASURE_REASONS = {
  fontNotInTables: 'a font not in the width tables',
  kerningNotKnown: "kerned text in a font whose kerning isn't known",
  ligaturesNotKnown: "ligatures in a font whose ligatures aren't known",
  characterKerningNotKnown: "kerned text with a character whose kerning isn't known",
  ligatureSettingNotFollowed: 'ligatures of a setting not yet followed',
  ligatureNeighbourNotFollowed: 'ligatures beside a character not yet followed',
  kerningPairNotFollowed: 'kerning of a pair of characters not yet followed',
  kerningBesideLigature: 'kerning beside a ligature not yet followed',
  cloudFontFile: 'a font from a file that Office offers a copy of its own of, which Word may draw the text in instead',
  fontFileLigatureKind: 'ligatures of a font file of a kind not yet followed',
} as const;

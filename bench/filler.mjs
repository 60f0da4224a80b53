// Seeded filler text for the benchmarks' generated theses, so that every run measures the same document.
const VOCABULARY = 'la ricerca analizza il rapporto tra fonti documenti e interpretazione storica del periodo moderno'.split(' ');

/** A generator of `n` filler words at a time, the same sequence for the same seed. */
export function fillerWords(seed) {
  let state = seed;
  const random = () => (state = (state * 1103515245 + 12345) & 0x7fffffff) / 0x7fffffff;
  return (n) => Array.from({ length: n }, () => VOCABULARY[Math.floor(random() * VOCABULARY.length)]).join(' ');
}

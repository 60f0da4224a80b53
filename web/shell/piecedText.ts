// A text given as its pieces, for a text that is mostly the same from one write to the next:
// a long piece (the same string as last time) stays in the shell and does not cross again.
export class PiecedText {
  constructor(readonly pieces: readonly string[]) {}

  toString(): string {
    return this.pieces.join('');
  }
}

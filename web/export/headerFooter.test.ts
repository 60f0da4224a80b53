import { describe, expect, it } from 'vitest';
import { createProject } from '../document/newProject';
import { fillHeaderFooter, HEADER_FOOTER_TOKENS } from './headerFooter';

describe('header and footer placeholders', () => {
  const project = createProject({
    title: 'La tesi',
    subtitle: 'Un sottotitolo',
    author: 'Ada Neri',
    university: 'Università di Pisa',
    academicYear: '2025/26',
    supervisor: 'Prof. Blu',
  });

  it('offers eight placeholders in order', () => {
    expect(HEADER_FOOTER_TOKENS.map((t) => t.token)).toEqual([
      '{titolo}', '{autore}', '{capitolo}', '{pagina}', '{pagine}', '{anno}', '{università}', '{relatore}',
    ]);
  });

  it('fills every placeholder regardless of case and leaves unknown names as written', () => {
    const template = '{Titolo}: {SOTTOTITOLO} · {autore} · {Università}/{universita} · {anno} · {relatore}';
    expect(fillHeaderFooter(template, project, {})).toBe(
      'La tesi: Un sottotitolo · Ada Neri · Università di Pisa/Università di Pisa · 2025/26 · Prof. Blu',
    );
    expect(fillHeaderFooter('{capitolo} – {pagina}/{pagine} {nome} {} {pagina', project, { chapter: 'Capitolo 2', page: 7, pages: 120 })).toBe(
      'Capitolo 2 – 7/120 {nome} {} {pagina',
    );
    expect(fillHeaderFooter('[{capitolo}|{pagina}|{pagine}]', project, {})).toBe('[||]');
  });
});

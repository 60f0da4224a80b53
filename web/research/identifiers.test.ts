import { describe, expect, it } from 'vitest';
import { bareDoi, detectIdentifier } from './identifiers';

describe('detectIdentifier', () => {
  it.each([
    ['https://doi.org/10.1000/xyz123.', 'doi', '10.1000/xyz123'],
    ['vedi doi:10.1038/nphys1170; poi', 'doi', '10.1038/nphys1170'],
    ['(doi:10.1000/182)', 'doi', '10.1000/182'],
    ['[10.1000/182]', 'doi', '10.1000/182'],
    ['10.1002/(SICI)1097-4571(199806)49:8<693', 'doi', '10.1002/(SICI)1097-4571(199806)49:8'],
    ['10.1016/S0140-6736(20)30183-5)', 'doi', '10.1016/S0140-6736(20)30183-5'],
    ['ISBN: 978-88-06-21735-6', 'isbn', '9788806217356'],
    ['isbn 88 06 21735 x', 'isbn', '880621735X'],
    ['9771234567898', null, '9771234567898'],
    ['www.example.org/pagina', 'url', 'https://www.example.org/pagina'],
    ['HTTP://Example.org', 'url', 'HTTP://Example.org'],
    ['  Se questo è un uomo  ', null, 'Se questo è un uomo'],
  ])('%s', (text, kind, value) => {
    expect(detectIdentifier(text)).toEqual({ kind, value });
  });
});

describe('bareDoi', () => {
  it.each([
    ['https://doi.org/10.1000/182', '10.1000/182'],
    ['http://dx.doi.org/10.1000/182', '10.1000/182'],
    ['DOI: 10.1000/182', '10.1000/182'],
    ['10.1000/182', '10.1000/182'],
    ['non un doi', 'non un doi'],
  ])('%s', (text, bare) => {
    expect(bareDoi(text)).toBe(bare);
  });
});

// @vitest-environment jsdom
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createProject, newChapter } from '../../document/newProject';
import type { Chapter, Project } from '../../document/project';
import { useAppStore } from '../../document/store';
import { dialogAnswers, files, reset } from '../../document/testing/fakeShell';
import { typeInto } from '../../document/testing/typeInto';
import '../../app/wiring';
import { chapterHash } from '../review/review';
import { FrozenBanner } from './FrozenBanner';
import { TypographyDialog } from './TypographyDialog';
import { UnfreezeDialog } from './UnfreezeDialog';
import { hashUnlockCode } from './unlockCode';

vi.mock('../../shell/bridge', async () => (await import('../../document/testing/fakeShell')).frameworkMock);
// The Word writer has tests of its own; here it only has to answer, or fail for one thesis.
vi.mock('../docx', () => ({
  exportDocx: (project: Project) => {
    if (project.meta.title === 'Disco pieno') throw new Error('disco pieno');
    return `docx ${project.meta.docLang}`;
  },
}));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const container = document.createElement('div');
document.body.append(container);
const root = createRoot(container);
const store = () => useAppStore.getState();
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 20)));
// Hashing the unlock code and saving are asynchronous: wait for what each step ends in, not for a fixed time.
async function until(check: () => void) {
  for (let tries = 0; ; tries += 1) {
    await settle();
    try {
      return check();
    } catch (error) {
      if (tries >= 200) throw error;
    }
  }
}
const text = () => container.textContent ?? '';
const button = (label: string) => [...container.querySelectorAll('button')].find((b) => b.textContent?.trim() === label)!;
const passwords = () => [...container.querySelectorAll<HTMLInputElement>('input[type="password"]')];
const checkboxes = () => [...container.querySelectorAll<HTMLInputElement>('input[type="checkbox"]')];
const click = (element: HTMLElement) => act(() => element.click());

const SALT = 'a'.repeat(32);
const FROZEN_AT = new Date(2026, 5, 12, 9, 30).getTime();

function thesis(patch: Partial<Project> = {}): Project {
  return { ...createProject({ title: 'La città', author: 'Rossi', university: 'Pisa', supervisor: 'Bianchi' }), ...patch };
}

async function frozenThesis(code: string, patch: Partial<Project> = {}): Promise<Project> {
  const project = thesis(patch);
  return {
    ...project,
    frozen: { at: FROZEN_AT, salt: SALT, pinHash: await hashUnlockCode(code, SALT) },
    stats: { ...project.stats, finalAt: FROZEN_AT, freezeLog: [{ action: 'freeze', at: FROZEN_AT }] },
  };
}

async function show(project: Project, dialog: 'typography' | 'unfreeze', path: string | null = null) {
  store().load(project, path);
  store().openDialog(dialog);
  act(() => root.render(dialog === 'typography' ? <TypographyDialog /> : <UnfreezeDialog />));
  await settle();
}

/** From step 1 to step 2 of the typography dialog, the checklist confirmed. */
function toConfirmation() {
  click(checkboxes().at(-1)!);
  click(button('Avanti'));
}

function fillCodes(code: string, repeated: string, confirm = true) {
  const [first, second] = passwords();
  typeInto(first, code);
  typeInto(second, repeated);
  const confirmation = checkboxes()[0];
  if (confirmation.checked !== confirm) click(confirmation);
}

beforeEach(() => {
  reset();
  useAppStore.setState({ toast: null });
});
afterEach(() => act(() => root.render(null)));

describe('typography dialog', () => {
  it('goes on only once the checklist is confirmed', async () => {
    await show(thesis(), 'typography');
    expect(text()).toContain('Frontespizio completo');
    expect(button('Avanti').disabled).toBe(true);
    toConfirmation();
    expect(text()).toContain('La tesi verrà salvata e congelata.');
  });

  it.each([
    ['a 3-character code', 'abc', 'abc', true, true],
    ['two different codes', 'abcd', 'abce', true, true],
    ['no confirmation', 'abcd', 'abcd', false, true],
    ['4 characters inside spaces', '  abcd ', '  abcd ', true, false],
  ])('%s: "Salva e congela" follows the code, its repetition and the confirmation', async (_case, code, repeated, confirm, disabled) => {
    await show(thesis(), 'typography');
    toConfirmation();
    fillCodes(code, repeated, confirm);
    expect(button('Salva e congela').disabled).toBe(disabled);
    expect(text().includes('I due codici non coincidono.')).toBe(code !== repeated);
  });

  it('puts back exactly the thesis it had when the save dialog is cancelled', async () => {
    const earlier = thesis();
    await show({ ...earlier, stats: { ...earlier.stats, finalAt: 1234, exports: [{ at: 1, format: 'pdf', final: false }] } }, 'typography');
    const remembered = store().project;
    toConfirmation();
    fillCodes('Roma', 'Roma');
    dialogAnswers.push(null);
    click(button('Salva e congela'));
    await until(() => expect(store().toast?.text).toBe('Congelamento annullato: la tesi deve essere salvata su file.'));
    expect(store().project).toBe(remembered);
    expect(store().project!.stats).toMatchObject({ finalAt: 1234, freezeLog: [], exports: [{ at: 1, format: 'pdf', final: false }] });
    expect(store().dirty).toBe(true);
    expect(store().toast).toMatchObject({ text: 'Congelamento annullato: la tesi deve essere salvata su file.', kind: 'warn' });
    expect(text()).toContain('Salva e congela');
  });

  it('freezes, saves the file holding the freeze and goes to step 3', async () => {
    await show(thesis(), 'typography', '/tesi/la-citta.scriptor');
    toConfirmation();
    fillCodes(' Roma ', ' Roma ');
    click(button('Salva e congela'));
    await until(() => expect(text()).toContain('Ora crea il PDF per la tipografia.'));
    const frozen = store().project!.frozen!;
    expect(frozen.salt).toMatch(/^[0-9a-f]{32}$/);
    expect(frozen.pinHash).toBe(await hashUnlockCode('Roma', frozen.salt));
    expect(store().project!.stats.finalAt).toBe(frozen.at);
    expect(store().project!.stats.exports.at(-1)).toEqual({ at: frozen.at, format: 'tipografia', final: true });
    expect(JSON.parse(files.get('/tesi/la-citta.scriptor')!).frozen).toEqual(frozen);
    expect(store().dirty).toBe(false);
    expect(text()).toContain('Ora crea il PDF per la tipografia.');
  });

  it('reopens a frozen thesis at step 3 and records a saved Word copy, or says why it failed', async () => {
    await show(await frozenThesis('Roma'), 'typography');
    expect(text()).toContain('Tesi congelata il 12 giugno 2026');
    expect(container.querySelector('[aria-current="step"]')?.textContent).toContain('Congelata');
    dialogAnswers.push('/tesi/La città.docx');
    click(button('Salva anche in Word'));
    await until(() => expect(store().toast?.text).toBe('Copia Word della versione definitiva salvata'));
    expect(files.get('/tesi/La città.docx')).toBe('docx it');
    expect(store().project!.stats.exports.at(-1)).toMatchObject({ format: 'tipografia-docx', final: true });
    expect(store().toast?.text).toBe('Copia Word della versione definitiva salvata');

    await show(await frozenThesis('Roma', { meta: { ...thesis().meta, title: 'Disco pieno' } }), 'typography');
    click(button('Salva anche in Word'));
    await until(() => expect(store().toast?.kind).toBe('error'));
    expect(store().toast).toMatchObject({ text: 'Esportazione non riuscita: disco pieno', kind: 'error' });
    expect(store().project!.stats.exports.map((record) => record.format)).not.toContain('tipografia-docx');
  });

  describe('with review required', () => {
    async function reviewed(): Promise<Project> {
      const approved = (chapter: Chapter, hash: string): Chapter => ({ ...chapter, approval: { status: 'approved', hash, code: 'ABC-DEF-GHJ', sentAt: 1, approvedAt: 2 } });
      const [ready, changed, sent, untouched] = ['Pronto', 'Cambiato', 'Inviato', ''].map((title) => newChapter(title));
      const chapters = [
        approved(ready, await chapterHash(ready)),
        approved(changed, await chapterHash({ ...changed, title: 'Prima del cambio' })),
        { ...sent, approval: { status: 'sent' as const, hash: await chapterHash(sent), code: 'XYZ-XYZ-XYZ', sentAt: 1 } },
        untouched,
      ];
      const project = thesis({ chapters });
      return { ...project, meta: { ...project.meta, reviewRequired: true } };
    }

    it('lists the chapters not approved or changed since, and refuses to freeze', async () => {
      await show(await reviewed(), 'typography', '/tesi/t.scriptor');
      expect([...container.querySelectorAll('.review-problems li')].map((li) => li.textContent)).toEqual([
        'Cambiato — modificato dopo l’approvazione',
        'Inviato — non approvato',
        'Senza titolo — non approvato',
      ]);
      click(button('Apri la Revisione'));
      expect(store().dialog).toBe('review');

      toConfirmation();
      fillCodes('Roma', 'Roma');
      click(button('Salva e congela'));
    await until(() => expect(text()).toContain('Revisione: 3 capitoli non sono approvati o sono stati modificati. Risolvi prima di congelare.'));
      expect(text()).toContain('Revisione: 3 capitoli non sono approvati o sono stati modificati. Risolvi prima di congelare.');
      expect(store().project!.frozen).toBeNull();
    });

    it('shows nothing of the review when it is not required', async () => {
      const project = await reviewed();
      await show({ ...project, meta: { ...project.meta, reviewRequired: false } }, 'typography');
      expect(container.querySelector('.review-problems')).toBeNull();
    });
  });
});

describe('unfreezing', () => {
  it('says a wrong code until it is edited, then unfreezes with the right one and keeps the end of the thesis', async () => {
    await show(await frozenThesis('Roma'), 'unfreeze');
    const [code] = passwords();
    expect(button('Scongela').disabled).toBe(true);
    typeInto(code, 'Milano');
    click(checkboxes()[0]);
    click(button('Scongela'));
    await until(() => expect(text()).toContain('Codice non corretto.'));
    expect(text()).toContain('Codice non corretto.');
    expect(store().project!.frozen).not.toBeNull();
    typeInto(code, 'Rom');
    expect(text()).not.toContain('Codice non corretto.');

    typeInto(code, '  Roma  ');
    await act(async () => code.form!.requestSubmit());
    await until(() => expect(store().dialog).toBeNull());
    expect(store().project!.frozen).toBeNull();
    expect(store().project!.stats.finalAt).toBe(FROZEN_AT);
    expect(store().project!.stats.freezeLog.map((entry) => entry.action)).toEqual(['freeze', 'unfreeze']);
    expect(store().toast?.text).toBe('Tesi scongelata: puoi di nuovo modificarla.');
    expect(store().dialog).toBeNull();
  });
});

describe('frozen banner', () => {
  it('shows while the thesis is frozen and opens the unfreeze dialog', async () => {
    store().load(await frozenThesis('Roma'), null);
    act(() => root.render(<FrozenBanner />));
    expect(text()).toContain('Tesi congelata per la tipografia il 12 giugno 2026');
    click(button('Scongela…'));
    expect(store().dialog).toBe('unfreeze');
    act(() => store().unfreeze());
    expect(container.querySelector('.frozen-banner')).toBeNull();
  });
});

// The left column of the working layout: the thesis and its save state, the tools in
// sections, and a footer with words, goal and deadline.
import { memo, useMemo, useState, type ReactNode } from 'react';
import {
  AudioLines, BookOpen, ChartColumn, ClipboardList, FileInput, FileOutput, FileText, FolderOpen, GraduationCap, Heart, Image,
  Link, Lock, Maximize2, Mic, PanelTop, Presentation, Printer, Save, Send, Settings, Sparkles, StickyNote, SunMoon, Target,
  Type, UserCheck, Volume2, Waypoints,
} from 'lucide-react';
import { useShallow } from 'zustand/react/shallow';
import { openThesis, saveThesis } from '../document/thesisFile';
import { useAppStore, type DialogContext, type DialogId, type PanelId } from '../document/store';
import { i18nMark, uiLocale, useTranslate } from '../i18n';
import { importDocumentAction } from '../editor/import/importAction';
import { ChapterSidebar } from '../editor/panels/ChapterSidebar';
import { frameFeature } from '../editor/frameFeatures';
import { MenuItem } from './MenuItem';
import { useTelegram } from '../messaging/ui/telegram';
import { isDesktopApp, shortcutLabel } from '../shell/platform';
import { cycleTheme, storedTheme, type Theme } from './theme';
import { deadlineDays, goalPercent, thesisTotals } from './thesisTotals';
import '../assets/settings.css';

const THEME_LABELS: Record<Theme, string> = {
  system: i18nMark('Tema: automatico'),
  light: i18nMark('Tema: chiaro'),
  dark: i18nMark('Tema: scuro'),
};

function MenuSection({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="side-menu-section">
      <h4>{title}</h4>
      {children}
    </section>
  );
}

// Memoised: it reads the chapters and the goals itself, not the counts the menu redraws for.
const SideMenuFooter = memo(function SideMenuFooter() {
  const t = useTranslate();
  const chapters = useAppStore((state) => state.project?.chapters);
  const meta = useAppStore((state) => state.project?.meta);
  const openDialog = useAppStore((state) => state.openDialog);
  const totals = useMemo(
    () => (chapters && meta ? thesisTotals({ chapters, meta }) : { words: 0, pages: 0 }),
    // only what the totals depend on: the chapters and the font settings
    [chapters, meta?.fontSize, meta?.lineHeight],
  );
  if (!meta) return null;
  const percent = goalPercent(totals.words, meta.wordGoal);
  const days = deadlineDays(meta.deadline);
  const deadlineText =
    days === null ? null
    : days < 0 ? t('Scadenza passata')
    : days === 0 ? t('Consegna oggi')
    : days === 1 ? t('1 giorno alla consegna')
    : t('{n} giorni alla consegna', { n: days });
  return (
    <button type="button" className="side-menu-footer" title={t('Apri le statistiche')} onClick={() => openDialog('stats')}>
      <div>
        {new Intl.NumberFormat(uiLocale()).format(totals.words)} {t('parole')} · {totals.pages} {t('pagg.')}
      </div>
      {percent !== null && (
        <>
          <div className="small muted">{percent}%</div>
          <div className="goal-bar" aria-hidden>
            <span style={{ width: `${percent}%` }} />
          </div>
        </>
      )}
      {deadlineText && <div className={days !== null && days <= 14 ? 'deadline soon small' : 'deadline small'}>{deadlineText}</div>}
    </button>
  );
});

export function SideMenu() {
  const t = useTranslate();
  // The figures the menu shows, not the thesis: it redraws when one of them changes.
  const shown = useAppStore(
    useShallow((state) => {
      const project = state.project;
      if (!project) return null;
      return {
        title: project.meta.title,
        frozen: !!project.frozen,
        unusedNotes: project.notes.filter((note) => !note.used).length,
        sources: project.sources.length,
        resources: project.resources.length,
        images: project.images.length,
        surveys: project.surveys.length,
        transcripts: project.transcripts.length,
      };
    }),
  );
  const panel = useAppStore((state) => state.panel);
  const dirty = useAppStore((state) => state.dirty);
  const filePath = useAppStore((state) => state.filePath);
  const telegramWaiting = useTelegram((state) => state.inbox.length);
  const { setPanel, openDialog, toggleFocus } = useAppStore.getState();
  const [theme, setTheme] = useState<Theme>(storedTheme);
  if (!shown) return null;

  const togglePanel = (id: PanelId) => setPanel(panel === id ? null : id);
  const panelItem = (id: PanelId) => ({ active: panel === id, onClick: () => togglePanel(id) });
  const open = (id: DialogId, context?: DialogContext) => () => openDialog(id, context);
  const thesisSettings = (tab: string) => open('settings', { tab });
  const optionalCount = (n: number) => (n > 0 ? n : undefined);
  const saveState = dirty ? t('Modifiche non salvate') : filePath ? t('Salvata') : t('Non ancora salvata');

  return (
    <aside className="side-menu">
      <header className="side-menu-head">
        <img src="/favicon.svg" alt="" width={30} height={30} />
        <button type="button" className="side-menu-title" title={t('Dati della tesi')} onClick={thesisSettings('tesi')}>
          <strong dir="auto">{shown.title || t('Tesi senza titolo')}</strong>
          <span className="small muted">{saveState}</span>
        </button>
        <button
          type="button"
          className={dirty || !filePath ? 'icon-button marked' : 'icon-button'}
          title={`${t('Salva')} (${shortcutLabel('S')})`}
          aria-label={t('Salva')}
          onClick={() => void saveThesis()}
        >
          <Save size={18} aria-hidden />
        </button>
        <button
          type="button"
          className="icon-button"
          title={`${t('Impostazioni')} (${shortcutLabel(',')})`}
          aria-label={t('Impostazioni')}
          onClick={thesisSettings('tesi')}
        >
          <Settings size={18} aria-hidden />
        </button>
      </header>
      <div className="side-menu-body">
        <button type="button" className="button side-menu-settings" title={shortcutLabel(',')} onClick={thesisSettings('tesi')}>
          <Settings size={16} aria-hidden />
          <span>
            {t('Impostazioni')}
            <span className="small muted"> {t('tesi, pagina, lingue, correttore, app')}</span>
          </span>
        </button>

        <ChapterSidebar />

        <MenuSection title={t('Strumenti')}>
          <MenuItem icon={StickyNote} label={t('Appunti')} count={shown.unusedNotes} hint={t('Appunti da inserire nel testo al momento giusto')} {...panelItem('notes')} />
          <MenuItem icon={BookOpen} label={t('Bibliografia')} count={shown.sources} hint={t('Fonti, citazioni e stile citazionale')} {...panelItem('sources')} />
          <MenuItem icon={Link} label={t('Risorse e link')} count={shown.resources} {...panelItem('resources')} />
          <MenuItem icon={Image} label={t('Immagini')} count={shown.images} {...panelItem('images')} />
          <MenuItem icon={Sparkles} label={t('Assistente di scrittura')} hint={t('Correttore, sinonimi, contrari, modi di dire, suggerimenti')} {...panelItem('assistant')} />
          {isDesktopApp() && (
            <MenuItem icon={Send} label={t('Telegram e WhatsApp')} count={optionalCount(telegramWaiting)} hint={t('Ricevi appunti e file dai «Messaggi salvati» di Telegram; invia messaggi e la tesi')} onClick={open('messaging')} />
          )}
          <MenuItem icon={Waypoints} label={t('Collegamenti interni')} hint={t('Rimandi in entrata e in uscita del capitolo')} {...panelItem('links')} />
        </MenuSection>

        <MenuSection title={t('Ricerca sul campo')}>
          <MenuItem icon={ClipboardList} label={t('Indagini e questionari')} count={optionalCount(shown.surveys)} hint={t('Questionari con Google Moduli, risultati in tabella e report nella tesi')} onClick={open('surveys', { surveyId: null })} />
          <MenuItem icon={AudioLines} label={t('Sbobinature')} count={optionalCount(shown.transcripts)} hint={t('Trascrizione di interviste e registrazioni audio')} onClick={open('transcripts', { transcriptId: null })} />
        </MenuSection>

        <MenuSection title={t('Voce')}>
          <MenuItem icon={Volume2} label={t('Leggi ad alta voce')} hint={`${t('Il capitolo aperto; per la selezione o tutta la tesi usa «Leggi» nella barra')} · ${shortcutLabel('⇧L')}`} onClick={() => frameFeature('toggleReadAloud')?.()} />
          <MenuItem icon={Mic} label={t('Dettatura')} hint={`${t('Parla e il testo si scrive')} · ${shortcutLabel('⇧D')}`} onClick={() => frameFeature('toggleDictation')?.()} />
          <MenuItem icon={GraduationCap} label={t('Interrogazione')} hint={t('La voce ti fa domande a caso su quello che hai scritto')} onClick={open('quiz')} />
          <MenuItem icon={Presentation} label={t('Prova della discussione')} hint={t('Parli come alla discussione: analisi del tono, delle pause e dell’incertezza')} onClick={open('defense')} />
        </MenuSection>

        <MenuSection title={t('Tesi')}>
          <MenuItem icon={FileText} label={t('Dati e frontespizio')} onClick={thesisSettings('tesi')} />
          <MenuItem icon={Type} label={t('Font e pagina')} onClick={thesisSettings('pagina')} />
          <MenuItem icon={PanelTop} label={t('Intestazioni e piè di pagina')} onClick={thesisSettings('intestazioni')} />
          <MenuItem icon={Heart} label={t('Dedica e ringraziamenti')} onClick={thesisSettings('dedica')} />
          <MenuItem icon={Target} label={t('Obiettivi e scadenza')} onClick={thesisSettings('obiettivi')} />
          <MenuItem icon={ChartColumn} label={t('Statistiche')} hint={t('Tempo di scrittura, produttività, grafici')} onClick={open('stats')} />
          <MenuItem icon={UserCheck} label={t('Revisione')} hint={t('Invio dei capitoli al relatore e approvazione')} onClick={open('review')} />
        </MenuSection>

        <MenuSection title={t('File')}>
          <MenuItem icon={Settings} label={t('Impostazioni…')} hint={shortcutLabel(',')} onClick={thesisSettings('tesi')} />
          <MenuItem icon={Save} label={t('Salva')} hint={shortcutLabel('S')} onClick={() => void saveThesis()} />
          <MenuItem icon={FolderOpen} label={t('Apri…')} hint={shortcutLabel('O')} onClick={() => void openThesis()} />
          <MenuItem icon={FileInput} label={t('Importa Word, PDF, Markdown…')} onClick={() => void importDocumentAction()} />
          <MenuItem icon={Printer} label={t('Stampa…')} hint={shortcutLabel('P')} onClick={open('print')} />
          <MenuItem icon={FileOutput} label={t('Esporta (prova)')} hint={shortcutLabel('E')} onClick={open('export')} />
          <MenuItem icon={Lock} label={shown.frozen ? t('Tipografia (congelata)') : t('Tipografia')} hint={t('Versione definitiva: salva e congela la tesi')} onClick={open('typography')} />
          <MenuItem icon={Maximize2} label={t('Modalità concentrazione')} hint={`${shortcutLabel('⇧F')} · ${t('Esc per uscire')}`} onClick={toggleFocus} />
          <MenuItem icon={SunMoon} label={t(THEME_LABELS[theme])} onClick={() => setTheme(cycleTheme(theme))} />
        </MenuSection>
      </div>
      <SideMenuFooter />
    </aside>
  );
}

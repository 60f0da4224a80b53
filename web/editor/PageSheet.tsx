// The sheet of paper around the chapter body: margins, font, running header and footer, chapter head.
import type { CSSProperties, ReactNode } from 'react';
import type { Editor } from '@tiptap/core';
import { useAppStore } from '../document/store';
import type { Chapter, Project } from '../document/project';
import { wordsPerPage } from '../document/text';
import { cachedChapterStats } from './chapterFigures';
import { fontById } from '../document/fonts';
import { chapterLabel } from '../document/labels';
import { fillHeaderFooter } from '../export/headerFooter';
import { paperColors, type PaperColors } from '../export/paper';
import { isRtlLanguage } from '../language/languages';
import { useTranslate } from '../i18n';
import { fnv1aHash } from '../document/translations';

const SHEET_WIDTH_CM: Record<string, number> = { A4: 21, Letter: 21.59, B5: 17.6, A5: 14.8 };

/** 1 plus the estimated pages of all chapters before the given one. */
export function estimatedFirstPage(project: Pick<Project, 'meta' | 'chapters'>, chapterId: string): number {
  const wpp = wordsPerPage(project.meta.fontSize, project.meta.lineHeight);
  let page = 1;
  for (const chapter of project.chapters) {
    if (chapter.id === chapterId) break;
    page += cachedChapterStats(chapter, wpp).pages;
  }
  return page;
}

/** The paper's colours as custom properties, read by the sheet's style sheet. */
function paperStyle(colors: PaperColors): CSSProperties {
  return {
    '--paper-bg': colors.bg,
    '--paper-text': colors.text,
    '--paper-muted': colors.muted,
    '--paper-link': colors.link,
    '--paper-line': colors.line,
  } as CSSProperties;
}

interface PageSheetProps {
  project: Pick<Project, 'meta' | 'layout' | 'chapters'>;
  chapter: Chapter;
  language: string | null;
  zoom: number;
  readOnly: boolean;
  editor: Editor;
  children: ReactNode;
}

export function PageSheet({ project, chapter, language, zoom, readOnly, editor, children }: PageSheetProps) {
  const t = useTranslate();
  const { layout, meta } = project;
  const number = useAppStore((s) => s.outline.chapterNumber[chapter.id] ?? '');
  const docLang = language ?? meta.languages.primary;
  const translatedTitle = language ? (chapter.translations?.[language]?.title ?? '') : '';
  const shownTitle = language ? translatedTitle || chapter.title : chapter.title;
  const firstPage = estimatedFirstPage(project, chapter.id);
  const bandContext = { chapter: number ? `${number}. ${shownTitle}` : shownTitle, page: firstPage, pages: '' };
  const band = (templates: string[]) => templates.map((template) => fillHeaderFooter(template, project, bandContext));
  const header = [layout.headerLeft, layout.headerCenter, layout.headerRight];
  const showHeader = !layout.hideOnChapterStart && header.some((template) => template.trim() !== '');

  const paper = paperColors(layout);
  const style: CSSProperties = {
    width: `${SHEET_WIDTH_CM[layout.paper] ?? 21}cm`,
    padding: `${layout.marginTop}cm ${layout.marginOuter}cm ${layout.marginBottom}cm ${layout.marginInner}cm`,
    fontFamily: fontById(meta.font).css,
    fontSize: `${meta.fontSize}pt`,
    lineHeight: meta.lineHeight,
    direction: isRtlLanguage(docLang) ? 'rtl' : 'ltr',
    ...paperStyle(paper),
    zoom,
  };
  const bandStyle = (edge: 'top' | 'bottom', margin: number): CSSProperties => ({
    [edge]: `${margin / 2.6}cm`,
    left: `${layout.marginInner}cm`,
    right: `${layout.marginOuter}cm`,
  });

  const setTitle = (value: string) => {
    const store = useAppStore.getState();
    if (!language) store.updateChapter(chapter.id, { title: value });
    else store.setTitleTranslation(chapter.id, language, value, fnv1aHash(chapter.title), true);
  };

  return (
    <div className={paper.dark ? 'page-sheet is-dark-paper' : 'page-sheet'} style={style} lang={docLang}>
      <div className="page-band page-header" style={bandStyle('top', layout.marginTop)}>
        {showHeader
          ? band(header).map((text, i) => <span key={i}>{text}</span>)
          : layout.hideOnChapterStart && (
              <span className="page-band-hint" title={t('Nascosta sulla prima pagina del capitolo (impostazione Intestazioni)')}>
                {t('Intestazione dalla seconda pagina del capitolo')}
              </span>
            )}
      </div>
      <header className="chapter-head">
        <div className="chapter-kicker">{number ? chapterLabel(docLang, number) : t('Capitolo non numerato')}</div>
        <input
          className="chapter-title"
          aria-label={t('Titolo del capitolo')}
          value={language ? translatedTitle : chapter.title}
          placeholder={language ? chapter.title : t('Titolo del capitolo')}
          readOnly={readOnly}
          onChange={(event) => setTitle(event.target.value)}
          onKeyDown={(event) => {
            if (event.key !== 'Enter') return;
            event.preventDefault();
            editor.chain().focus('start').run();
            // At once rather than on the next frame: the next key already belongs to the text.
            editor.view.focus();
          }}
        />
      </header>
      {children}
      <div className="page-band page-footer" style={bandStyle('bottom', layout.marginBottom)}>
        {band([layout.footerLeft, layout.footerCenter, layout.footerRight]).map((text, i) => (
          <span key={i}>{text}</span>
        ))}
      </div>
    </div>
  );
}

// The in-editor view of a survey report: the report built afresh from the survey's responses,
// in the language shown, whenever the survey, the report, the language or the font change.
import { useMemo } from 'react';
import { NodeViewWrapper, type ReactNodeViewProps } from '@tiptap/react';
import { BarChart3, Pencil, Trash2 } from 'lucide-react';
import { useAppStore } from '../../document/store';
import { useTranslate } from '../../i18n';
import { shownLanguage } from '../../document/translations';
import { buildSurveyReport, REPORT_LAYOUT_WIDTHS, type ReportModel } from '../../research/surveyReport/report';
import { attr } from './blockViews';

/** The report as the thesis shows it; the dialog's preview numbers its figures. */
export function ReportBody({ model, numbered = false }: { model: ReportModel; numbered?: boolean }) {
  const width = REPORT_LAYOUT_WIDTHS[model.layout] ?? 100;
  return (
    <div className="survey-report-body" style={{ fontFamily: model.font }}>
      {model.intro && <p className="survey-report-intro">{model.intro}</p>}
      {model.items.map((item, i) => {
        const facts = [item.stats, item.note].filter(Boolean).join(' — ');
        return (
          <figure key={item.blockId} className="survey-report-item" style={{ width: `${width}%` }}>
            {/* The engine escapes every text it draws: the markup holds only its own elements. */}
            {item.svg && <div className={`survey-report-chart${model.frame ? ' is-framed' : ''}`} dangerouslySetInnerHTML={{ __html: item.svg }} />}
            <figcaption>{numbered ? `Fig. ${i + 1} — ${item.caption}` : `Fig. — ${item.caption}`}</figcaption>
            {facts && <p className="survey-report-facts">{facts}</p>}
            {item.quotes && item.quotes.length > 0 && (
              <blockquote>
                {item.quotes.map((quote, i) => (
                  <p key={i}>«{quote}»</p>
                ))}
              </blockquote>
            )}
          </figure>
        );
      })}
    </div>
  );
}

export function SurveyReportView(props: ReactNodeViewProps) {
  const t = useTranslate();
  const surveyId = attr(props, 'surveyId');
  const reportId = attr(props, 'reportId');
  const survey = useAppStore((s) => s.project?.surveys.find((entry) => entry.id === surveyId));
  const report = survey?.reports.find((entry) => entry.id === reportId) ?? survey?.reports[0];
  const lang = useAppStore((s) => shownLanguage(s.project, s.viewLang) ?? s.project?.meta.languages.primary ?? 'it');
  const font = useAppStore((s) => s.project?.meta.font ?? '');
  const model = useMemo(() => (survey && report ? buildSurveyReport(survey, report, lang, font) : null), [survey, report, lang, font]);
  const editable = props.editor.isEditable;
  return (
    <NodeViewWrapper className={`survey-report-view${props.selected ? ' is-selected' : ''}`} data-id={attr(props, 'id') || undefined}>
      <div className="survey-report-bar" contentEditable={false} data-drag-handle>
        <BarChart3 size={14} aria-hidden />
        <span>
          {t('Report dell’indagine')}
          {survey ? ` «${survey.title}»` : ''}
        </span>
        <span className="survey-report-hint">{t('si aggiorna da solo quando cambiano le risposte')}</span>
        {survey && (
          <button type="button" className="icon-button" onClick={() => useAppStore.getState().openDialog('surveys', { surveyId: survey.id })}>
            <Pencil size={14} aria-hidden /> {t('Modifica il report')}
          </button>
        )}
        {editable && (
          <button type="button" className="icon-button" onClick={() => props.deleteNode()}>
            <Trash2 size={14} aria-hidden /> {t('Rimuovi dal testo')}
          </button>
        )}
      </div>
      {!model ? (
        <p className="survey-report-missing">{t('Indagine non trovata: è stata eliminata?')}</p>
      ) : model.empty ? (
        <p className="survey-report-missing">{t('Nessuna risposta ancora: il report si riempirà quando arriveranno i risultati.')}</p>
      ) : (
        <ReportBody model={model} />
      )}
    </NodeViewWrapper>
  );
}

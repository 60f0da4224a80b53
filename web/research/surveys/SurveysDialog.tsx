// The surveys dialog: the thesis's surveys on the side and, for the chosen one, the form's
// design, publishing and sharing, the responses, and the report that goes into the thesis.
import { useState } from 'react';
import type { Survey } from '../../document/project';
import { useAppStore } from '../../document/store';
import { i18nMark, translate, useTranslate } from '../../i18n';
import { Modal } from '../../ui/Modal';
import { DesignTab } from './DesignTab';
import { LinkFormDialog } from './LinkFormDialog';
import { deadlineTime, newSurvey } from './model';
import { ReportTab } from './ReportTab';
import { ResultsTab } from './ResultsTab';
import { ShareTab } from './ShareTab';
import { StatusBadge, validRows } from './SurveyStatus';
import { shortDateTime } from './surveyTexts';
import './surveys.css';

export type SurveyTab = 'design' | 'share' | 'results' | 'report';

const TABS: [SurveyTab, string][] = [
  ['design', i18nMark('Modulo')],
  ['share', i18nMark('Pubblica e condividi')],
  ['results', i18nMark('Risultati')],
  ['report', i18nMark('Report nella tesi')],
];

const realQuestions = (survey: Survey) => survey.questions.filter((q) => q.type !== 'section' && q.type !== 'text').length;

function entryLine(survey: Survey): string {
  const count = survey.data ? translate('{n} risposte', { n: validRows(survey) }) : translate('{n} domande', { n: realQuestions(survey) });
  const deadline = deadlineTime(survey.deadline);
  return survey.status === 'open' && deadline !== null ? `${count} · ${translate('scade il {d}', { d: shortDateTime(deadline) })}` : count;
}

function firstTab(survey: Survey | undefined, forSurvey: boolean): SurveyTab {
  if (!survey || survey.status === 'draft') return 'design';
  return forSurvey ? 'report' : 'results';
}

export function SurveysDialog() {
  const t = useTranslate();
  const surveys = useAppStore((s) => s.project?.surveys ?? []);
  const openSurveyId = useAppStore((s) => s.openSurveyId);
  const closeDialog = useAppStore((s) => s.closeDialog);
  const [selectedId, setSelectedId] = useState<string | null>(() => openSurveyId ?? surveys[0]?.id ?? null);
  const [tab, setTab] = useState<SurveyTab>(() => firstTab(surveys.find((s) => s.id === (openSurveyId ?? surveys[0]?.id)), Boolean(openSurveyId)));
  const [linking, setLinking] = useState(false);
  const survey = surveys.find((entry) => entry.id === selectedId);

  const select = (entry: Survey, nextTab: SurveyTab = entry.status === 'draft' ? 'design' : 'results') => {
    setSelectedId(entry.id);
    setTab(nextTab);
  };
  const create = () => {
    const created = newSurvey();
    useAppStore.getState().addSurvey(created);
    select(created, 'design');
  };

  return (
    <Modal wide="xl" title={t('Indagini e questionari')} onClose={closeDialog}>
      <div className="surveys-layout">
        <aside className="surveys-side">
          <button type="button" className="button primary" onClick={create}>
            {t('Nuova indagine')}
          </button>
          <button type="button" className="button" onClick={() => setLinking(true)}>
            {t('Collega un modulo esistente')}
          </button>
          {surveys.length === 0 && (
            <p className="hint">{t('Crea un questionario: Scriptor lo pubblica su Google Moduli con il tuo account, raccoglie le risposte e ne fa un report da inserire nella tesi.')}</p>
          )}
          <ul className="surveys-list">
            {surveys.map((entry) => (
              <li key={entry.id}>
                <button type="button" aria-current={entry.id === selectedId} onClick={() => select(entry)}>
                  <span className="surveys-list-title">{entry.title || t('Senza titolo')}</span>
                  <StatusBadge status={entry.status} />
                  <span className="hint">{entryLine(entry)}</span>
                </button>
              </li>
            ))}
          </ul>
        </aside>
        <section className="surveys-main">
          {!survey ? (
            <p className="hint">{t('Nessuna indagine selezionata.')}</p>
          ) : (
            <>
              <div className="settings-tabs" role="tablist">
                {TABS.map(([id, label]) => (
                  <button key={id} type="button" role="tab" aria-selected={tab === id} onClick={() => setTab(id)}>
                    {t(label)}
                  </button>
                ))}
              </div>
              {tab === 'design' && <DesignTab survey={survey} onNext={() => setTab('share')} />}
              {tab === 'share' && <ShareTab survey={survey} />}
              {tab === 'results' && <ResultsTab key={survey.id} survey={survey} />}
              {tab === 'report' && <ReportTab key={survey.id} survey={survey} />}
            </>
          )}
        </section>
      </div>
      {linking && (
        <LinkFormDialog
          onClose={() => setLinking(false)}
          onLinked={(id) => {
            setLinking(false);
            setSelectedId(id);
            setTab('results');
          }}
        />
      )}
    </Modal>
  );
}

// A survey's status badge and its count of responses that count.
import type { Survey } from '../../document/project';
import { i18nMark, useTranslate } from '../../i18n';

const STATUS_LABELS: Record<Survey['status'], string> = { draft: i18nMark('Bozza'), open: i18nMark('Aperta'), closed: i18nMark('Chiusa') };

export function StatusBadge({ status }: { status: Survey['status'] }) {
  const t = useTranslate();
  return <span className={`survey-status is-${status}`}>{t(STATUS_LABELS[status] ?? STATUS_LABELS.draft)}</span>;
}

export const validRows = (survey: Survey) => survey.data?.rows.filter((row) => !row.excluded).length ?? 0;


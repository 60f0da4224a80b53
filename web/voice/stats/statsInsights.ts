// A few sentences that read the statistics for the student, each only when it has something to say.
import { translate } from '../../i18n';
import type { WritingStatsSummary } from './computeStats';
import { formatDate, formatNumber, weekdayNames } from './formats';

const dateOfDay = (day: string): number => {
  const [y, m, d] = day.split('-').map(Number);
  return new Date(y, m - 1, d).getTime();
};

export function statsInsights(s: WritingStatsSummary): string[] {
  const texts: string[] = [];
  if (s.bestWeekday !== null && s.bestHourRange) {
    const [from, to] = s.bestHourRange;
    texts.push(translate('Scrivi di più il {day}, soprattutto tra le {from} e le {to}.', { day: weekdayNames('long')[s.bestWeekday], from, to }));
  }
  if (s.wordsPerHour > 0) {
    texts.push(translate('Il tuo ritmo medio è di {n} parole per ora di scrittura effettiva.', { n: formatNumber(s.wordsPerHour) }));
  }
  if (s.bestDay && s.bestDay.added > 0) {
    texts.push(translate('Il giorno più produttivo è stato il {date}, con {n} parole scritte.', {
      date: formatDate(dateOfDay(s.bestDay.day)), n: formatNumber(s.bestDay.added),
    }));
  }
  if (s.longestStreak > 1) {
    texts.push(
      s.currentStreak > 1
        ? translate('La serie più lunga di giorni consecutivi di scrittura è di {n} giorni; quella in corso è di {c}.', { n: s.longestStreak, c: s.currentStreak })
        : translate('La serie più lunga di giorni consecutivi di scrittura è di {n} giorni.', { n: s.longestStreak }),
    );
  }
  if (s.projection) {
    texts.push(translate('Al ritmo degli ultimi giorni ({n} parole al giorno) raggiungerai l’obiettivo intorno al {date}.', {
      n: formatNumber(s.projection.perDay), date: formatDate(s.projection.date),
    }));
  }
  if (s.unverifiedFigures === 1) texts.push(translate('Una figura ha la licenza ancora da verificare.'));
  else if (s.unverifiedFigures > 1) texts.push(translate('{n} figure hanno la licenza ancora da verificare.', { n: s.unverifiedFigures }));
  if (s.translation && s.translation.outdated > 0) {
    texts.push(translate('{n} blocchi corretti a mano sono da rivedere: il testo originale è cambiato dopo la correzione.', { n: s.translation.outdated }));
  }
  return texts;
}

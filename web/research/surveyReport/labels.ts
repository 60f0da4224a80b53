// Document-side labels of survey reports and transcript appendices, in the output language of
// the thesis; an unknown language reads English.

export type ReportLabelKey = 'appendix' | 'audioFile' | 'duration' | 'recorded' | 'transcribedWith' | 'listen' | 'listenLink';

type ReportLabels = Record<ReportLabelKey, string>;

const en: ReportLabels = {
  appendix: 'Appendix', audioFile: 'Audio file', duration: 'Duration', recorded: 'Transcribed on',
  transcribedWith: 'Automatic transcription with', listen: 'Scan the code to listen to the original recording',
  listenLink: 'Original recording',
};

export const REPORT_LABELS: Record<string, ReportLabels> = {
  it: {
    appendix: 'Appendice', audioFile: 'File audio', duration: 'Durata', recorded: 'Trascritto il',
    transcribedWith: 'Trascrizione automatica con', listen: 'Inquadra il codice per ascoltare la registrazione originale',
    listenLink: 'Registrazione originale',
  },
  en,
  de: {
    appendix: 'Anhang', audioFile: 'Audiodatei', duration: 'Dauer', recorded: 'Transkribiert am',
    transcribedWith: 'Automatische Transkription mit', listen: 'Code scannen, um die Originalaufnahme anzuhören',
    listenLink: 'Originalaufnahme',
  },
  es: {
    appendix: 'Apéndice', audioFile: 'Archivo de audio', duration: 'Duración', recorded: 'Transcrito el',
    transcribedWith: 'Transcripción automática con', listen: 'Escanea el código para escuchar la grabación original',
    listenLink: 'Grabación original',
  },
  fr: {
    appendix: 'Annexe', audioFile: 'Fichier audio', duration: 'Durée', recorded: 'Transcrit le',
    transcribedWith: 'Transcription automatique avec', listen: 'Scannez le code pour écouter l’enregistrement original',
    listenLink: 'Enregistrement original',
  },
  pt: {
    appendix: 'Apêndice', audioFile: 'Ficheiro de áudio', duration: 'Duração', recorded: 'Transcrito em',
    transcribedWith: 'Transcrição automática com', listen: 'Leia o código para ouvir a gravação original',
    listenLink: 'Gravação original',
  },
  zh: {
    appendix: '附录', audioFile: '音频文件', duration: '时长', recorded: '转写日期', transcribedWith: '自动转写工具：',
    listen: '扫描二维码收听原始录音', listenLink: '原始录音',
  },
  ja: {
    appendix: '付録', audioFile: '音声ファイル', duration: '長さ', recorded: '文字起こし日', transcribedWith: '自動文字起こし：',
    listen: 'コードを読み取ると元の録音を聞けます', listenLink: '元の録音',
  },
  ru: {
    appendix: 'Приложение', audioFile: 'Аудиофайл', duration: 'Длительность', recorded: 'Расшифровано',
    transcribedWith: 'Автоматическая расшифровка:', listen: 'Отсканируйте код, чтобы прослушать исходную запись',
    listenLink: 'Исходная запись',
  },
  ar: {
    appendix: 'ملحق', audioFile: 'ملف صوتي', duration: 'المدة', recorded: 'تاريخ التفريغ', transcribedWith: 'تفريغ آلي باستخدام',
    listen: 'امسح الرمز للاستماع إلى التسجيل الأصلي', listenLink: 'التسجيل الأصلي',
  },
};

/** The label in the base language of `lang` (up to the first "-" or "_"), else in English. */
export function reportLabel(lang: string, key: ReportLabelKey): string {
  const base = lang.split(/[-_]/)[0].toLowerCase();
  return (Object.hasOwn(REPORT_LABELS, base) ? REPORT_LABELS[base] : en)[key];
}

/** The spreadsheet name of a 0-based column index: A … Z, AA, AB … */
export function columnLetters(index: number): string {
  let n = Math.max(0, Math.floor(index));
  let letters = '';
  do {
    letters = String.fromCharCode(65 + (n % 26)) + letters;
    n = Math.floor(n / 26) - 1;
  } while (n >= 0);
  return letters;
}

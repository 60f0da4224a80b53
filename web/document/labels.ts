// Document-side labels: they follow the language the thesis is output in, not the UI language.
import type { Project } from './project';
import { baseLanguage } from './languageTag';

export type DocLabelKey =
  | 'chapter' | 'contents' | 'acknowledgements' | 'bibliography' | 'fig' | 'section'
  | 'supervisor' | 'coSupervisor' | 'candidate' | 'studentId' | 'academicYear' | 'degreeIn'
  | 'links' | 'video' | 'brokenRef' | 'deletedSource' | 'page' | 'pages' | 'ivi' | 'ibidem'
  | 'editedBy' | 'accessed' | 'in' | 'and' | 'noDate' | 'thesis' | 'edition' | 'online'
  | 'introduction' | 'firstChapter' | 'conclusions' | 'approved' | 'pageOf'
  | 'linksIntro' | 'attachedOriginal';

export type DocLabels = Record<DocLabelKey, string>;

const en: DocLabels = {
  chapter: 'Chapter', contents: 'Contents', acknowledgements: 'Acknowledgements', bibliography: 'Bibliography',
  fig: 'Fig.', section: '§', supervisor: 'Supervisor', coSupervisor: 'Co-supervisor', candidate: 'Candidate',
  studentId: 'Student ID', academicYear: 'Academic year', degreeIn: 'Degree in', links: 'Links', video: 'Video',
  brokenRef: 'invalid reference', deletedSource: 'deleted source', page: 'p.', pages: 'pp.', ivi: 'Ibid.',
  ibidem: 'Ibid.', editedBy: 'edited by', accessed: 'accessed', in: 'in', and: 'and', noDate: 'n.d.',
  thesis: 'thesis', edition: 'ed.', online: 'online', introduction: 'Introduction', firstChapter: 'First chapter',
  conclusions: 'Conclusions', approved: 'Approved', pageOf: 'page {i} of {n}',
  linksIntro: 'Scan a code with your phone camera to open the link. The number matches the reference in the text.',
  attachedOriginal: 'Original document attached, unmodified',
};

export const DOC_LABELS: Record<string, Partial<DocLabels>> = {
  it: {
    chapter: 'Capitolo', contents: 'Indice', acknowledgements: 'Ringraziamenti', bibliography: 'Bibliografia',
    fig: 'Fig.', section: '§', supervisor: 'Relatore', coSupervisor: 'Correlatore', candidate: 'Candidato/a',
    studentId: 'Matricola', academicYear: 'Anno accademico', degreeIn: 'Corso di laurea in', links: 'Collegamenti',
    video: 'Video', brokenRef: 'rimando non valido', deletedSource: 'fonte eliminata', page: 'p.', pages: 'pp.',
    ivi: 'Ivi', ibidem: 'Ibidem', editedBy: 'a cura di', accessed: 'consultato il', in: 'in', and: 'e',
    noDate: 's.d.', thesis: 'tesi', edition: 'ed.', online: 'online', introduction: 'Introduzione',
    firstChapter: 'Primo capitolo', conclusions: 'Conclusioni', approved: 'Approvato', pageOf: 'pagina {i} di {n}',
    linksIntro:
      'Inquadra un codice con la fotocamera del telefono per aprire il collegamento. Il numero corrisponde al richiamo nel testo.',
    attachedOriginal: 'Documento originale allegato e non modificato',
  },
  en,
  de: {
    chapter: 'Kapitel', contents: 'Inhaltsverzeichnis', acknowledgements: 'Danksagung', bibliography: 'Literaturverzeichnis',
    fig: 'Abb.', section: '§', supervisor: 'Betreuer/in', coSupervisor: 'Zweitbetreuer/in', candidate: 'Verfasser/in',
    studentId: 'Matrikelnummer', academicYear: 'Studienjahr', degreeIn: 'Studiengang', links: 'Links', video: 'Video',
    brokenRef: 'ungültiger Verweis', deletedSource: 'gelöschte Quelle', page: 'S.', pages: 'S.', ivi: 'Ebd.',
    ibidem: 'Ebd.', editedBy: 'hrsg. von', accessed: 'abgerufen am', in: 'in', and: 'und', noDate: 'o. J.',
    thesis: 'Abschlussarbeit', edition: 'Aufl.', online: 'online', introduction: 'Einleitung',
    firstChapter: 'Erstes Kapitel', conclusions: 'Fazit',
    linksIntro:
      'Scannen Sie einen Code mit der Handykamera, um den Link zu öffnen. Die Nummer entspricht dem Verweis im Text.',
    attachedOriginal: 'Originaldokument, unverändert beigefügt',
  },
  es: {
    chapter: 'Capítulo', contents: 'Índice', acknowledgements: 'Agradecimientos', bibliography: 'Bibliografía',
    fig: 'Fig.', section: '§', supervisor: 'Director/a', coSupervisor: 'Codirector/a', candidate: 'Autor/a',
    studentId: 'N.º de matrícula', academicYear: 'Curso académico', degreeIn: 'Grado en', links: 'Enlaces',
    video: 'Vídeo', brokenRef: 'referencia no válida', deletedSource: 'fuente eliminada', page: 'p.', pages: 'pp.',
    ivi: 'Ibid.', ibidem: 'Ibidem', editedBy: 'ed.', accessed: 'consultado el', in: 'en', and: 'y', noDate: 's. f.',
    thesis: 'tesis', edition: 'ed.', online: 'en línea', introduction: 'Introducción', firstChapter: 'Primer capítulo',
    conclusions: 'Conclusiones',
    linksIntro:
      'Escanea un código con la cámara del móvil para abrir el enlace. El número corresponde a la llamada en el texto.',
    attachedOriginal: 'Documento original adjunto, sin modificar',
  },
  fr: {
    chapter: 'Chapitre', contents: 'Table des matières', acknowledgements: 'Remerciements', bibliography: 'Bibliographie',
    fig: 'Fig.', section: '§', supervisor: 'Directeur/trice', coSupervisor: 'Codirecteur/trice', candidate: 'Candidat/e',
    studentId: 'Numéro d’étudiant', academicYear: 'Année universitaire', degreeIn: 'Master en', links: 'Liens',
    video: 'Vidéo', brokenRef: 'renvoi non valide', deletedSource: 'source supprimée', page: 'p.', pages: 'p.',
    ivi: 'Ibid.', ibidem: 'Ibidem', editedBy: 'sous la dir. de', accessed: 'consulté le', in: 'dans', and: 'et',
    noDate: 's. d.', thesis: 'thèse', edition: 'éd.', online: 'en ligne', introduction: 'Introduction',
    firstChapter: 'Premier chapitre', conclusions: 'Conclusions',
    linksIntro:
      'Scannez un code avec l’appareil photo du téléphone pour ouvrir le lien. Le numéro correspond à l’appel dans le texte.',
    attachedOriginal: 'Document original joint, non modifié',
  },
  pt: {
    chapter: 'Capítulo', contents: 'Sumário', acknowledgements: 'Agradecimentos', bibliography: 'Referências',
    fig: 'Fig.', section: '§', supervisor: 'Orientador/a', coSupervisor: 'Coorientador/a', candidate: 'Autor/a',
    studentId: 'Matrícula', academicYear: 'Ano letivo', degreeIn: 'Curso de', links: 'Links', video: 'Vídeo',
    brokenRef: 'referência inválida', deletedSource: 'fonte excluída', page: 'p.', pages: 'p.', ivi: 'Ibid.',
    ibidem: 'Ibidem', editedBy: 'org.', accessed: 'acesso em', in: 'in', and: 'e', noDate: 's.d.', thesis: 'tese',
    edition: 'ed.', online: 'on-line', introduction: 'Introdução', firstChapter: 'Primeiro capítulo',
    conclusions: 'Conclusões',
    linksIntro: 'Leia um código com a câmera do celular para abrir o link. O número corresponde à chamada no texto.',
    attachedOriginal: 'Documento original anexado, sem alterações',
  },
  zh: {
    chapter: '第', contents: '目录', acknowledgements: '致谢', bibliography: '参考文献', fig: '图', section: '§',
    supervisor: '指导教师', coSupervisor: '副导师', candidate: '作者', studentId: '学号', academicYear: '学年',
    degreeIn: '专业', links: '链接', video: '视频', brokenRef: '无效引用', deletedSource: '已删除的文献', page: '第',
    pages: '第', ivi: '同上', ibidem: '同上', editedBy: '编', accessed: '访问于', in: '载于', and: '和',
    noDate: '无日期', thesis: '学位论文', edition: '版', online: '在线', introduction: '引言', firstChapter: '第一章',
    conclusions: '结论',
    linksIntro: '用手机相机扫描二维码即可打开链接。编号与正文中的标注对应。',
    attachedOriginal: '原始文件附件，未经修改',
  },
  ja: {
    chapter: '第', contents: '目次', acknowledgements: '謝辞', bibliography: '参考文献', fig: '図', section: '§',
    supervisor: '指導教員', coSupervisor: '副指導教員', candidate: '著者', studentId: '学籍番号', academicYear: '学年度',
    degreeIn: '専攻', links: 'リンク', video: '動画', brokenRef: '無効な参照', deletedSource: '削除された文献',
    page: 'p.', pages: 'pp.', ivi: '同上', ibidem: '同上', editedBy: '編', accessed: '閲覧日', in: '所収', and: '・',
    noDate: '日付なし', thesis: '学位論文', edition: '版', online: 'オンライン', introduction: '序論',
    firstChapter: '第一章', conclusions: '結論',
    linksIntro: 'スマートフォンのカメラでコードを読み取るとリンクが開きます。番号は本文中の記号に対応します。',
    attachedOriginal: '原本を添付（改変なし）',
  },
  ru: {
    chapter: 'Глава', contents: 'Содержание', acknowledgements: 'Благодарности', bibliography: 'Список литературы',
    fig: 'Рис.', section: '§', supervisor: 'Научный руководитель', coSupervisor: 'Соруководитель', candidate: 'Автор',
    studentId: 'Номер зачётной книжки', academicYear: 'Учебный год', degreeIn: 'Направление', links: 'Ссылки',
    video: 'Видео', brokenRef: 'неверная ссылка', deletedSource: 'удалённый источник', page: 'с.', pages: 'с.',
    ivi: 'Там же', ibidem: 'Там же', editedBy: 'под ред.', accessed: 'дата обращения', in: 'в', and: 'и',
    noDate: 'б. г.', thesis: 'диссертация', edition: 'изд.', online: 'онлайн', introduction: 'Введение',
    firstChapter: 'Первая глава', conclusions: 'Заключение',
    linksIntro: 'Отсканируйте код камерой телефона, чтобы открыть ссылку. Номер соответствует отметке в тексте.',
    attachedOriginal: 'Оригинал документа приложен без изменений',
  },
  ar: {
    chapter: 'الفصل', contents: 'المحتويات', acknowledgements: 'شكر وتقدير', bibliography: 'المراجع', fig: 'شكل',
    section: '§', supervisor: 'المشرف', coSupervisor: 'المشرف المشارك', candidate: 'الطالب/ة',
    studentId: 'الرقم الجامعي', academicYear: 'العام الأكاديمي', degreeIn: 'تخصص', links: 'الروابط', video: 'فيديو',
    brokenRef: 'إحالة غير صالحة', deletedSource: 'مصدر محذوف', page: 'ص.', pages: 'ص.', ivi: 'المرجع نفسه',
    ibidem: 'المرجع نفسه', editedBy: 'تحرير', accessed: 'تاريخ الاطلاع', in: 'في', and: 'و', noDate: 'د.ت.',
    thesis: 'أطروحة', edition: 'ط.', online: 'على الإنترنت', introduction: 'مقدمة', firstChapter: 'الفصل الأول',
    conclusions: 'الخاتمة',
    linksIntro: 'امسح الرمز بكاميرا الهاتف لفتح الرابط. يطابق الرقم الإشارة في النص.',
    attachedOriginal: 'المستند الأصلي مرفق دون تعديل',
  },
};

// A document without a language of its own is written in Italian.
export function docLabel(lang: string, key: DocLabelKey): string {
  const base = baseLanguage(lang || 'it');
  const table = Object.hasOwn(DOC_LABELS, base) ? DOC_LABELS[base] : en;
  return table[key] ?? en[key];
}

export function chapterLabel(lang: string, n: number | string): string {
  const base = baseLanguage(lang);
  if (base === 'zh' || base === 'ja') return `第${n}章`;
  return `${docLabel(lang, 'chapter')} ${n}`;
}

// The language a thesis (or one language version of it) is output in.
export function documentLanguage(project: Pick<Project, 'meta'>): string {
  return project.meta.docLang || project.meta.languages.primary;
}

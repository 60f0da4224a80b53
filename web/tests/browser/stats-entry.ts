// What the statistics report test runs in the page: a thesis fixture, the report and the paginator.
export { createProject, newChapter } from '../../document/newProject';
export { computeStats, statsByLanguage } from '../../voice/stats/computeStats';
export { reportHtml } from '../../voice/stats/reportHtml';
export { reportCss } from '../../voice/stats/reportCss';
export { paginate } from '../../export/print/paginate';

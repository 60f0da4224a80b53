import { Node } from '@tiptap/core';
import { idAttribute } from '../blockIds';

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    surveyReport: { insertSurveyReport: (ids: { surveyId: string; reportId: string }) => ReturnType };
  }
}

const idOf = (name: string) => ({
  default: null,
  parseHTML: (el: HTMLElement) => el.getAttribute(`data-${name}`) || null,
  renderHTML: (attrs: Record<string, unknown>) => {
    const value = attrs[name === 'survey' ? 'surveyId' : 'reportId'];
    return typeof value === 'string' && value ? { [`data-${name}`]: value } : {};
  },
});

/** A survey's chart report, referred to by ids: it is drawn afresh from the survey's responses. */
export const SurveyReport = Node.create({
  name: 'surveyReport',
  group: 'block',
  atom: true,
  draggable: true,
  selectable: true,

  addAttributes() {
    return { id: idAttribute, surveyId: idOf('survey'), reportId: idOf('report') };
  },

  parseHTML() {
    return [{ tag: 'div[data-survey-report]', priority: 60 }];
  },

  renderHTML({ HTMLAttributes }) {
    return ['div', { 'data-survey-report': '', ...HTMLAttributes }];
  },

  addCommands() {
    return {
      insertSurveyReport:
        ({ surveyId, reportId }) =>
        ({ commands }) =>
          commands.insertContent({ type: this.name, attrs: { surveyId, reportId } }),
    };
  },
});

// Markup builders for field fixtures: paragraphs, runs and fields as Word writes them.

export const run = (text: string, properties = '') => `<w:r>${properties}<w:t xml:space="preserve">${text}</w:t></w:r>`;

/** A complex field over three runs, with an old result. */
export const complexField = (instruction: string, oldResult = '0', begin = '<w:fldChar w:fldCharType="begin"/>') =>
  `<w:r>${begin}</w:r><w:r><w:instrText xml:space="preserve">${instruction}</w:instrText></w:r>`
  + `<w:r><w:fldChar w:fldCharType="separate"/></w:r>${run(oldResult, '<w:rPr><w:b/></w:rPr>')}<w:r><w:fldChar w:fldCharType="end"/></w:r>`;

export const paragraph = (content: string, style?: string, properties = '') =>
  `<w:p>${style || properties ? `<w:pPr>${style ? `<w:pStyle w:val="${style}"/>` : ''}${properties}</w:pPr>` : ''}${content}</w:p>`;

export const body = (...blocks: string[]) => `<w:body>${blocks.join('')}</w:body>`;

export const styles = (...definitions: [id: string, name: string, extra?: string][]) =>
  `<w:styles>${definitions.map(([id, name, extra = '']) => `<w:style w:type="paragraph" w:styleId="${id}"><w:name w:val="${name}"/>${extra}</w:style>`).join('')}</w:styles>`;

export const HEADINGS = styles(['Normal', 'Normal'], ['Heading1', 'heading 1'], ['Heading2', 'heading 2'], ['Heading3', 'heading 3']);

// Reads the text fields and the file part of a multipart/form-data body, for service fakes.
export interface ParsedMultipart {
  fields: [string, string][];
  fileName: string | null;
  fileType: string | null;
}

export function parseMultipart(contentType: string, body: string): ParsedMultipart {
  const boundary = /boundary=(.+)$/.exec(contentType)?.[1] ?? '';
  const parts = body.split(`--${boundary}`).slice(1, -1);
  const fields: [string, string][] = [];
  let fileName: string | null = null;
  let fileType: string | null = null;
  for (const part of parts) {
    const [head, ...rest] = part.replace(/^\r\n/, '').split('\r\n\r\n');
    const name = /name="([^"]*)"/.exec(head)?.[1] ?? '';
    const file = /filename="([^"]*)"/.exec(head);
    if (file) {
      fileName = file[1];
      fileType = /Content-Type: (.*)/.exec(head)?.[1] ?? null;
    } else {
      fields.push([name, rest.join('\r\n\r\n').replace(/\r\n$/, '')]);
    }
  }
  return { fields, fileName, fileType };
}

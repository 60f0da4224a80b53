// multipart/form-data bodies for the speech services' upload endpoints.

export interface MultipartFile {
  name: string;
  type: string;
  bytes: Uint8Array;
}

export interface MultipartBody {
  contentType: string;
  bytes: Uint8Array<ArrayBuffer>;
}

const BOUNDARY_PREFIX = '----scriptor';
const encoder = new TextEncoder();

function randomBase36(length: number): string {
  const values = crypto.getRandomValues(new Uint8Array(length));
  return Array.from(values, (value) => (value % 36).toString(36)).join('');
}

// A file name can only break the part's header: no line breaks, controls or quotes in it.
function headerSafeName(name: string): string {
  return name.replace(/[\u0000-\u001f\u007f"]/g, '');
}

/** The fields in order, then the file. */
export function multipartBody(fields: [string, string][], file: MultipartFile): MultipartBody {
  const boundary = BOUNDARY_PREFIX + randomBase36(16);
  const head = fields.map(([name, value]) => `--${boundary}\r\nContent-Disposition: form-data; name="${name}"\r\n\r\n${value}\r\n`).join('')
    + `--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="${headerSafeName(file.name)}"\r\nContent-Type: ${file.type}\r\n\r\n`;
  const parts = [encoder.encode(head), file.bytes, encoder.encode(`\r\n--${boundary}--\r\n`)];
  const bytes = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return { contentType: `multipart/form-data; boundary=${boundary}`, bytes };
}

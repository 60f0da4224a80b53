// One front-end module bundled into a script that a test evaluates in a real page (Chromium or
// the application's web view), for code that needs the page's canvas and image decoders.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

/** The module's exports become `window[globalName]`; resolves to the script's text. */
export async function bundleForPage(entry, globalName) {
  const result = await build({
    root: webDir,
    configFile: false,
    assetsInclude: ['**/*.icc'],
    logLevel: 'warn',
    // Libraries that read the mode from Node's process object get it fixed, as the app build does.
    define: { 'process.env.NODE_ENV': JSON.stringify('production') },
    build: {
      write: false,
      minify: false,
      lib: { entry: path.join(webDir, entry), formats: ['iife'], name: globalName, fileName: () => 'bundle.js' },
    },
  });
  const output = (Array.isArray(result) ? result[0] : result).output;
  return output.find((chunk) => chunk.type === 'chunk').code;
}

/** The PNG bytes (Base64) of a QR code drawn in the page with `qrPng`. */
export const QR_PNG_IN_PAGE = `
  const bytes = await window.ScriptorQr.qrPng(args[0], 360);
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
`;

// Runs a bench's measurement in a blank Chromium page that holds a bundle of the front end.
import type { Project } from '../web/document/project';
import { launchBrowser } from '../web/tests/browser/harness.mjs';

/** `body` is the body of an async function; the page's `window.benchThesis` is the thesis. */
export async function inChromiumPage<T>(script: string, thesis: Project, body: string): Promise<T> {
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.setContent('<!doctype html><html><head><title>Tesi</title></head><body></body></html>');
    await page.addScriptTag({ content: script });
    await page.evaluate((value) => void Object.assign(window, { benchThesis: value }), thesis as unknown as Record<string, unknown>);
    return await page.evaluate(new Function(`return (async () => { ${body} })();`) as () => Promise<T>);
  } finally {
    await browser.close();
  }
}

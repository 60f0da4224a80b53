import { startApp } from './harness.mjs';
const app = await startApp();
try {
  console.log(await app.invoke('selftest_log', { message: 'ok' }));
  console.log(await app.run('return document.title + " " + location.href'));
  console.log(await app.invoke('app:version'));
  console.log(await app.invoke('nope').catch((e) => 'ERR ' + e.message));
  console.log(await app.invoke('window:set_title', {title: 'x'}).catch((e) => 'ERR ' + e.message));
  console.log(await app.invoke('path:resolve_directory', {directory: 'AppData'}));
  console.log(await app.stderr());
} finally {
  await app.close();
}

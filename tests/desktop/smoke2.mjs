import { startApp } from './harness.mjs';
const app = await startApp();
try {
  await app.record('scriptor://close-requested');
  console.log('close', await app.run('window.close(); return history.length'));
  await new Promise((r) => setTimeout(r, 500));
  console.log('events', await app.events('scriptor://close-requested').catch((e) => 'ERR ' + e.message));
  process.kill(await app.pid(), 'SIGTERM');
  await new Promise((r) => setTimeout(r, 300));
  console.log('events', await app.events('scriptor://close-requested').catch((e) => 'ERR ' + e.message));
  console.log(await app.run('setTimeout(() => window.__SCRIPTOR__.invoke("confirm_exit"), 100); return 1;'));
  console.log('status', await app.exitStatus());
  console.log((await app.stderr()).split('\n').filter(l => !l.includes('dbus')).join('\n'));
} finally {
  await app.close();
}

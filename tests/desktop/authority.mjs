// A throwaway certificate authority for a test run's HTTPS stand-ins: the window trusts it through
// SCRIPTOR_TEST_CA_FILE (honoured with --automation only), and its one certificate names `altNames`.
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';

/** `altNames` as openssl writes them: "IP:127.0.0.1", "DNS:api.example.com". */
export async function makeAuthority(altNames = ['IP:127.0.0.1']) {
  const dir = await mkdtemp(path.join(tmpdir(), 'scriptor-ca-'));
  const openssl = (...args) => execFileSync('openssl', args, { cwd: dir, stdio: 'ignore' });
  openssl('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', '/CN=Scriptor test CA', '-keyout', 'ca.key', '-out', 'ca.pem');
  openssl('req', '-newkey', 'rsa:2048', '-nodes', '-subj', `/CN=${altNames[0].replace(/^[A-Z]+:/, '')}`, '-keyout', 'leaf.key', '-out', 'leaf.csr');
  await writeFile(path.join(dir, 'leaf.ext'), `subjectAltName=${altNames.join(',')}\n`);
  openssl('x509', '-req', '-in', 'leaf.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial', '-days', '2', '-extfile', 'leaf.ext', '-out', 'leaf.pem');
  return { dir, ca: path.join(dir, 'ca.pem'), key: await readFile(path.join(dir, 'leaf.key')), cert: await readFile(path.join(dir, 'leaf.pem')) };
}

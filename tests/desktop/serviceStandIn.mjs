// A fake's request handler served over HTTPS on the loopback interface in the place of services'
// own hosts. A window started with `env` trusts the stand-in's throwaway authority
// (SCRIPTOR_TEST_CA_FILE) and connects to it for those hosts (SCRIPTOR_TEST_CONNECT_TO), both
// honoured with --automation only: the page still asks https://api.groq.com/…, the shell checks
// the certificate against that name, and the Host header stays the service's.
//
//   const standIn = await startServiceStandIn(['api.groq.com', 'api.openai.com'], fake.handle);
//   const app = await startApp({ env: standIn.env });
import { rm } from 'node:fs/promises';
import { createServer } from 'node:https';

import { makeAuthority } from './authority.mjs';

/** `handle` is a request listener of node:http; the stand-in answers the hosts' port 443. */
export async function startServiceStandIn(hosts, handle) {
  const authority = await makeAuthority(hosts.map((host) => `DNS:${host}`));
  const server = createServer({ key: authority.key, cert: authority.cert }, handle);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    port,
    env: {
      SCRIPTOR_TEST_CA_FILE: authority.ca,
      SCRIPTOR_TEST_CONNECT_TO: hosts.map((host) => `${host}:443:127.0.0.1:${port}`).join(','),
    },
    async close() {
      server.closeAllConnections();
      await new Promise((done) => server.close(() => done()));
      await rm(authority.dir, { recursive: true, force: true });
    },
  };
}

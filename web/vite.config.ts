import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

export default defineConfig({
  root: here('./assets'),
  publicDir: here('./assets/public'),
  base: '/',
  plugins: [react()],
  // The deployment's Google client comes from the build's environment, never from the source.
  define: {
    __SCRIPTOR_GOOGLE_CLIENT_ID__: JSON.stringify(process.env.SCRIPTOR_GOOGLE_CLIENT_ID ?? ''),
    __SCRIPTOR_GOOGLE_CLIENT_SECRET__: JSON.stringify(process.env.SCRIPTOR_GOOGLE_CLIENT_SECRET ?? ''),
  },
  // Colour profiles are embedded into the PDF/A copies; they reach the code as data addresses.
  assetsInclude: ['**/*.icc'],
  // The export worker loads chunks of its own (translation tables), which only module workers can.
  worker: { format: 'es' },
  build: {
    outDir: here('./dist'),
    emptyOutDir: true,
    target: 'es2022',
    chunkSizeWarningLimit: 4096,
    // The page keeps one stylesheet and one module script; the chunks behind it come from the
    // embedded assets, where a request costs next to nothing, so no preload links are needed.
    cssCodeSplit: false,
    modulePreload: false,
  },
  server: { fs: { allow: [here('.')] } },
  test: {
    root: here('.'),
    include: ['**/*.test.ts', '**/*.test.tsx'],
    exclude: ['node_modules/**', 'dist/**', 'tests/browser/**'],
    environment: 'node',
    // Files run in parallel, and the ones that draw PDFs or lay out whole theses pass 5 s on a busy machine.
    testTimeout: 20_000,
  },
});

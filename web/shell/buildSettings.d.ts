// Values the build writes into the page (web/vite.config.ts).

/** The deployment's own Google OAuth client (a "desktop app" client); empty when it has none. */
declare const __SCRIPTOR_GOOGLE_CLIENT_ID__: string;
declare const __SCRIPTOR_GOOGLE_CLIENT_SECRET__: string;

import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../assets/fonts.css';
import '../assets/theme.css';
import '../assets/styles.css';
import '../assets/frame.css';
import { loadAppSettings } from '../document/settings';
import { initUiLanguage } from '../i18n';
import './wiring';
import { App } from './App';
import { applyTheme, storedTheme } from './theme';

// The settings are read once per run, while the first screen is drawn rather than after it
// (the frame itself is drawn anew on every change of UI language).
void loadAppSettings();

// The UI language and its table must be in force before anything is shown.
applyTheme(storedTheme());
await initUiLanguage();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);

import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../assets/fonts.css';
import '../assets/theme.css';
import '../assets/styles.css';
import '../assets/frame.css';
import { initUiLanguage } from '../i18n';
import { App } from './App';
import { applyTheme, storedTheme } from './theme';

// The UI language and its table must be in force before anything is shown.
applyTheme(storedTheme());
await initUiLanguage();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);

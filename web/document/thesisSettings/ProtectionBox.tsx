// Password protection of the open thesis, switched on, changed or off through the protection dialogs.
import { Lock, LockOpen } from 'lucide-react';
import { openProtection } from '../lock';
import { useAppStore } from '../store';
import { useTranslate } from '../../i18n';

export function ProtectionBox() {
  const t = useTranslate();
  const isProtected = useAppStore((state) => state.crypto !== null);
  return (
    <section id="protezione" className="settings-box">
      <h3>
        {isProtected ? <Lock size={16} aria-hidden /> : <LockOpen size={16} aria-hidden />} {t('Protezione della tesi')}
      </h3>
      {isProtected ? (
        <>
          <p>
            {t('Questa tesi è cifrata con una password. Il file .scriptor e la copia automatica non sono leggibili senza di essa.')}
          </p>
          <div className="button-row">
            <button type="button" className="button" onClick={() => openProtection('change')}>
              {t('Cambia password')}
            </button>
            <button type="button" className="button" onClick={() => openProtection('recovery')}>
              {t('Nuovo codice di recupero')}
            </button>
            <button type="button" className="button" onClick={() => openProtection('remove')}>
              {t('Togli la password')}
            </button>
          </div>
        </>
      ) : (
        <>
          <p>
            {t(
              'Cifra la tesi e tutto il suo contenuto (testo, immagini, allegati) con una password scelta da te. Utile se condividi il computer o porti la tesi su una chiavetta.',
            )}
          </p>
          <div className="button-row">
            <button type="button" className="button primary" onClick={() => openProtection('enable')}>
              {t('Proteggi con una password')}
            </button>
          </div>
        </>
      )}
    </section>
  );
}

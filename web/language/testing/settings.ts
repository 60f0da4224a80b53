// Puts a settings record in force for a test, without writing it anywhere.
import { DEFAULT_APP_SETTINGS, useAppSettings, type AppSettings } from '../../document/settings';

export function useTestSettings(patch: Partial<AppSettings>): void {
  useAppSettings.setState({ settings: { ...DEFAULT_APP_SETTINGS, ...patch }, loaded: true });
}
